#include "app/beautify.h"

#include "app/temporary_text_files.h"
#include "engine/engine.h"
#include "res/resources.h"

namespace vorn {

namespace {

// The document's line ends, by its first line break: the engine writes them
// also for a selection that holds no line break of its own.
LineEnds DocumentLineEnds(const std::string& text) {
  const size_t lf = text.find('\n');
  if (lf == std::string::npos) return LineEnds::kFromInput;
  return lf > 0 && text[lf - 1] == '\r' ? LineEnds::kCrLf : LineEnds::kLf;
}

// Both temporary files go on every way out of a Beautify.
struct TempFilesRemoval {
  TempFilesRemoval() = default;
  TempFilesRemoval(const TempFilesRemoval&) = delete;
  TempFilesRemoval& operator=(const TempFilesRemoval&) = delete;
  ~TempFilesRemoval() { RemoveTempFiles(); }
};

}  // namespace

long ColumnOf(const std::string& text, long pos) {
  for (long i = pos - 1; i >= 0; --i)
    if (text[size_t(i)] == '\n') return pos - 1 - i;
  return pos;
}

BeautifyResult BeautifyText(const std::string& text, long selStart, long selEnd) {
  BeautifyResult result;
  int made = MakeTempNames();
  TempFilesRemoval removal;
  // The run's own options: startIndent in formatOptions stays as it was,
  // whatever the run does with it.
  FormatRequest request;
  request.options = formatOptions;
  request.lineEnds = DocumentLineEnds(text);
  request.onStatus = ShowStatusMessage;

  long size = long(text.size());
  result.selection = selStart >= 0 && selEnd > selStart && selStart < size;
  if (selEnd > size) selEnd = size;
  std::string before, selected, after;
  if (result.selection) {
    const int32_t column = int32_t(ColumnOf(text, selStart));
    request.startColumn = column;
    request.options.startIndent = column;
    before = text.substr(0, size_t(selStart));
    selected = text.substr(size_t(selStart), size_t(selEnd - selStart));
    after = text.substr(size_t(selEnd));
    ShowStatus("Format the selected text.");
  }
  const std::string& input = result.selection ? selected : text;

  if (made != 0 || WriteTextFile(tempInputPath, input) != 0) {
    result.failure = BeautifyFailure::kWriteInput;
    return result;
  }
  result.engineResult = FormatFile(request, tempInputPath.c_str(), tempOutputPath.c_str()).code;
  if (result.engineResult != 0) {
    result.failure = BeautifyFailure::kFormat;
    return result;
  }

  // The new text is put together in the input file, emptied rather than
  // removed and made again so that the name stays ours. A part that cannot be
  // written fails the run: the editor would otherwise take a text with a piece
  // missing, and Beautify cannot be undone.
  long n = -1;
  bool assembled = WriteTextFile(tempInputPath, before) == 0 &&
                   (n = AppendFileToFile(tempOutputPath, tempInputPath)) >= 0 &&
                   AppendTextFile(tempInputPath, after) == 0;
  if (!assembled) {
    result.failure = BeautifyFailure::kWriteInput;
    return result;
  }

  if (ReadTextFile(tempInputPath, result.text) != 0) {
    result.failure = BeautifyFailure::kReadResult;
    result.text.clear();
    return result;
  }
  if (long(result.text.size()) > res::kMaxEditChars) {
    result.failure = BeautifyFailure::kTooLarge;
    result.text.clear();
    return result;
  }
  result.formattedLength = n;
  return result;
}

}  // namespace vorn
