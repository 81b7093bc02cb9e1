// Temporary files: created exclusively (mkstemp, mode 0600) and removed on
// every way out, an interrupting signal included.
#pragma once

#include <optional>
#include <string>

namespace vorn::cli {

// $TMPDIR when set, else /tmp.
std::string TempDirectory();

class TempFile {
 public:
  // A new empty file in folder (TempDirectory() when empty); nothing, with
  // error set, when it cannot be created.
  static std::optional<TempFile> Create(const std::string& folder, std::string& error);

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();

  const std::string& path() const { return path_; }
  // The file was renamed away: there is nothing left to remove.
  void Release();

 private:
  explicit TempFile(std::string path);
  void Remove();

  std::string path_;
};

// Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT in the calling thread (and the
// threads it starts later) and starts a thread that, on one of them, removes
// every live temporary file and ends the process by that signal. Call once,
// before any other thread starts.
void InstallTempFileCleanup();

}  // namespace vorn::cli
