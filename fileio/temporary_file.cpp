/*
 * Creates temporary files and keeps the paths of the live ones in a process-wide set, which an
 * interrupt empties by unlinking each before the process ends. One mutex guards that set:
 * creating, releasing and removing a file take it, and so does the interrupt path. Signals are
 * collected by a waiting thread or by a poll, not by an asynchronous handler, so that path can
 * lock and walk the set like ordinary code.
 */
#include "fileio/temporary_file.h"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include "fileio/disk.h"

namespace vorn::fileio {

namespace {

// Recursive: a holder of HoldInterrupts releases and removes files itself.
std::recursive_mutex& RegistryMutex() {
  static std::recursive_mutex m;
  return m;
}
// The live temporary files, removed on an interrupt.
std::set<std::string>& Registry() {
  static std::set<std::string> live;
  return live;
}
std::atomic<bool> polling{false};

// Blocking, waiting and polling all build their set here, so they agree on the signals: waiting
// for one that is not blocked would let its default action strike first.
sigset_t CleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
  return set;
}

// Removes every live temporary file and ends the process by sig. The lock
// is held to the end: no new file appears after the sweep.
[[noreturn]] void EndByInterrupt(int sig) {
  // Waits here for a HoldInterrupts on another thread to end.
  RegistryMutex().lock();
  for (const std::string& path : Registry()) ::unlink(path.c_str());
  Registry().clear();
  // With the default action back and the signal unblocked in this thread, raise ends the process
  // by the signal itself, so the parent sees a death by signal. The exit below is for a raise that
  // returns: SIGINT, 2, would give 130.
  signal(sig, SIG_DFL);
  sigset_t one;
  sigemptyset(&one);
  sigaddset(&one, sig);
  pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
  raise(sig);
  _exit(128 + sig);
}

}  // namespace

std::string TempFolder() {
  const char* dir = std::getenv("TMPDIR");
  std::string d = dir && *dir ? dir : "/tmp";
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::optional<TempFile> TempFile::Create(const std::string& folder, std::string* error,
                                         const std::string& prefix) {
  // MakeTemp fills in the X's in place, so this same string is then registered and becomes path_.
  std::string pattern = (folder.empty() ? TempFolder() : folder) + "/" + prefix + "XXXXXX";
  // Registered under the lock before an interrupt can miss it.
  std::lock_guard lock(RegistryMutex());
  int fd = CurrentDisk().MakeTemp(pattern.data());
  if (fd < 0) {
    if (error) *error = std::strerror(errno);
    return std::nullopt;
  }
  Registry().insert(pattern);
  return TempFile(std::move(pattern), fd);
}

// The source keeps an empty path and -1, so its destructor does nothing. The registry goes by path
// and needs no change.
TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), fd_(std::exchange(other.fd_, -1)) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::exchange(other.path_, {});
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

TempFile::~TempFile() { Remove(); }

bool TempFile::Close() {
  if (fd_ < 0) return true;
  // Forgotten before the close, so a failed close is not repeated on a number that may by then
  // belong to another file.
  int fd = std::exchange(fd_, -1);
  return CurrentDisk().Close(fd) == 0;
}

void TempFile::Release() {
  if (fd_ >= 0) CurrentDisk().Close(std::exchange(fd_, -1));
  if (path_.empty()) return;
  std::lock_guard lock(RegistryMutex());
  Registry().erase(path_);
  path_.clear();
}

void TempFile::Remove() {
  if (fd_ >= 0) CurrentDisk().Close(std::exchange(fd_, -1));
  if (path_.empty()) return;
  std::lock_guard lock(RegistryMutex());
  // Unlinked and unregistered under one lock: an interrupt finds the file still listed or already
  // gone.
  CurrentDisk().Unlink(path_.c_str());
  Registry().erase(path_);
  path_.clear();
}

std::string CreateTempPath(const std::string& prefix, const std::string& suffix) {
  std::string path = TempFolder() + "/" + prefix + "XXXXXX" + suffix;
  // The suffix length tells MakeTemp where the X's end. This path is not registered, so an
  // interrupt leaves the file behind.
  int fd = CurrentDisk().MakeTemp(path.data(), int(suffix.size()));
  if (fd < 0) return {};
  CurrentDisk().Close(fd);
  return path;
}

void InstallInterruptCleanup() {
  sigset_t set = CleanupSignals();
  // Blocked before the thread starts, because a new thread inherits the mask and sigwait needs its
  // signals blocked.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  try {
    std::thread([set] {
      int sig = 0;
      if (sigwait(&set, &sig) == 0) EndByInterrupt(sig);
    }).detach();
  } catch (const std::system_error&) {
    polling = true;  // no thread to spare: the run asks between its steps
  }
}

void PollInterrupt() {
  if (!polling) return;
  sigset_t set = CleanupSignals();
  timespec now{0, 0};
  // A zero timeout returns at once, with -1 when nothing is pending.
  int sig = sigtimedwait(&set, nullptr, &now);
  if (sig > 0) EndByInterrupt(sig);
}

// The mutex belongs to the locking thread, so the object must end on the thread that made it.
HoldInterrupts::HoldInterrupts() { RegistryMutex().lock(); }
HoldInterrupts::~HoldInterrupts() { RegistryMutex().unlock(); }

}  // namespace vorn::fileio
