// Temporary files: created exclusively (mkstemp: a fresh name, mode 0600) and
// removed on every way out, an interrupting signal included once
// InstallInterruptCleanup has run.
#pragma once

#include <optional>
#include <string>

namespace vorn::fileio {

// $TMPDIR when set, else /tmp; no trailing slash.
std::string TempFolder();

class TempFile {
 public:
  // A new empty file, open for reading and writing, named prefix and six
  // random characters, in folder (TempFolder() when empty). Nothing, with
  // error set to the system's reason, when it cannot be made.
  static std::optional<TempFile> Create(const std::string& folder, std::string* error,
                                        const std::string& prefix = ".vorn-");

  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // Closes and removes the file, unless it was released.
  ~TempFile();

  const std::string& path() const { return path_; }
  // -1 once closed.
  int fd() const { return fd_; }
  // Closes the descriptor; false, with errno set, when the close reports an
  // error (a delayed write error, say). The file stays until the end.
  bool Close();
  // The file lives on under another name: nothing is left to remove.
  void Release();

 private:
  TempFile(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
  void Remove();

  std::string path_;
  int fd_ = -1;
};

// A new empty file named prefix + six random characters + suffix in
// TempFolder(), closed; its path, or an empty text when none could be made.
// The caller removes it.
std::string CreateTempPath(const std::string& prefix, const std::string& suffix = {});

// Blocks SIGINT, SIGTERM, SIGHUP and SIGQUIT in the calling thread and the
// threads it starts later, and handles them in a thread of its own: every
// live TempFile is removed and the process ends by the signal. Call once,
// before any other thread starts. When no thread can be started, the signals
// stay blocked and PollInterrupt handles them.
void InstallInterruptCleanup();
// Without the cleanup thread: a pending interrupt is handled now (the
// process ends). Otherwise nothing happens.
void PollInterrupt();

// While one lives, an interrupt waits: what the holder does between its
// construction and its end happens whole (renames that belong together).
class HoldInterrupts {
 public:
  HoldInterrupts();
  ~HoldInterrupts();
  HoldInterrupts(const HoldInterrupts&) = delete;
  HoldInterrupts& operator=(const HoldInterrupts&) = delete;
};

}  // namespace vorn::fileio
