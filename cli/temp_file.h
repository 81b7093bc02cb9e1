// Temporary files: created exclusively (mkstemp, mode 0600) and removed on
// every way out, an interrupting signal included. Files that a job moves
// away for a while go back under their own names on an interrupt.
#pragma once

#include <list>
#include <optional>
#include <string>
#include <utility>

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
  // Moves the file from onto this temporary file, in one step against an
  // interrupt, which from then on moves it back to from instead of removing
  // it. False, with errno set, when the move fails.
  bool TakeOver(const std::string& from);

 private:
  explicit TempFile(std::string path);
  void Remove();

  std::string path_;
};

// While it lives, an interrupt first moves the file from back to to (when it
// is there), before it handles the temporary files: a file that a job has
// moved to its backup name comes back before an old backup taken over by a
// TempFile returns to that name.
class MoveBackOnInterrupt {
 public:
  MoveBackOnInterrupt(std::string from, std::string to);
  MoveBackOnInterrupt(const MoveBackOnInterrupt&) = delete;
  MoveBackOnInterrupt& operator=(const MoveBackOnInterrupt&) = delete;
  ~MoveBackOnInterrupt();

 private:
  std::list<std::pair<std::string, std::string>>::iterator entry_;
};

// Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT in the calling thread (and the
// threads it starts later) and starts a thread that, on one of them, makes
// the moves back and removes every live temporary file (or moves it back),
// and ends the process by that signal. Call once,
// before any other thread starts.
void InstallTempFileCleanup();

}  // namespace vorn::cli
