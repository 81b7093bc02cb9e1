#include "app/clipboard_text.h"

#include "app/temporary_text_files.h"
#include "engine/engine.h"

namespace vorn {

namespace {

class RemoveTempFilesOnExit {
 public:
  RemoveTempFilesOnExit() = default;
  ~RemoveTempFilesOnExit() { RemoveTempFiles(); }
  RemoveTempFilesOnExit(const RemoveTempFilesOnExit&) = delete;
  RemoveTempFilesOnExit& operator=(const RemoveTempFilesOnExit&) = delete;
};

}  // namespace

int FormatClipboardText(const std::string& text, std::string& formatted) {
  formatted.clear();
  int made = MakeTempNames();
  RemoveTempFilesOnExit cleanup;
  // A text that did not reach the file whole would come back formatted in
  // part, and the clipboard would lose the rest.
  if (made != 0 || WriteTextFile(tempInputPath, text) != 0) return -1;
  int result = FormatFile(tempInputPath.c_str(), tempOutputPath.c_str());
  if (result != 0) return result;
  if (ReadTextFile(tempOutputPath, formatted) != 0) {
    formatted.clear();
    return -1;
  }
  return 0;
}

}  // namespace vorn
