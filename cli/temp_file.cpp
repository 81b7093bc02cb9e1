/*
 * Tracks temporary files and pending renames in two process-wide containers, so that a signal can
 * undo them. TempFile and MoveBackOnInterrupt add and drop entries, and a detached thread waits
 * for the signal and sweeps both. One mutex guards the containers and the file operations that
 * must agree with them. InstallTempFileCleanup has to run before other threads start, since they
 * inherit its signal mask.
 */
#include "cli/temp_file.h"

#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace vorn::cli {

namespace {

std::mutex& RegistryMutex() {
  static std::mutex m;
  return m;
}
// Live temporary files, each with the name it goes back to on an interrupt
// (empty: it is removed).
std::map<std::string, std::string>& Registry() {
  static std::map<std::string, std::string> live;
  return live;
}
// Moves made back on an interrupt (from, to), before the temporary files.
std::list<std::pair<std::string, std::string>>& MovesBack() {
  // A list, because each MoveBackOnInterrupt holds an iterator that must survive other entries
  // coming and going.
  static std::list<std::pair<std::string, std::string>> moves;
  return moves;
}

void Unregister(const std::string& path) {
  std::lock_guard lock(RegistryMutex());
  Registry().erase(path);
}

sigset_t CleanupSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, sig);
  return set;
}

}  // namespace

std::string TempDirectory() {
  if (const char* dir = std::getenv("TMPDIR"); dir && *dir) return dir;
  return "/tmp";
}

std::optional<TempFile> TempFile::Create(const std::string& folder, std::string& error) {
  std::string pattern = (folder.empty() ? TempDirectory() : folder) + "/.vorn-format-XXXXXX";
  // Registered under the lock before a signal can find it missing.
  std::lock_guard lock(RegistryMutex());
  int fd = mkstemp(pattern.data());  // O_EXCL, mode 0600
  if (fd < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  ::close(fd);
  Registry().emplace(pattern, std::string());
  return TempFile(std::move(pattern));
}

TempFile::TempFile(std::string path) : path_(std::move(path)) {}

// The registry is keyed by path, so a move leaves it alone; the emptied source then removes
// nothing.
TempFile::TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    Remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

TempFile::~TempFile() { Remove(); }

void TempFile::Release() {
  if (path_.empty()) return;
  Unregister(path_);
  path_.clear();
}

// The lock spans the rename and the new entry, so the sweep can't see one without the other. Only
// an interrupt returns the file to from: Remove still deletes it.
bool TempFile::TakeOver(const std::string& from) {
  std::lock_guard lock(RegistryMutex());
  if (std::rename(from.c_str(), path_.c_str()) != 0) return false;
  Registry()[path_] = from;
  return true;
}

MoveBackOnInterrupt::MoveBackOnInterrupt(std::string from, std::string to) {
  std::lock_guard lock(RegistryMutex());
  entry_ = MovesBack().emplace(MovesBack().end(), std::move(from), std::move(to));
}

MoveBackOnInterrupt::~MoveBackOnInterrupt() {
  std::lock_guard lock(RegistryMutex());
  MovesBack().erase(entry_);
}

void TempFile::Remove() {
  if (path_.empty()) return;
  ::unlink(path_.c_str());
  // Dropped after the unlink: a sweep in between finds the name gone, while the other order could
  // leave the file behind.
  Unregister(path_);
  path_.clear();
}

void InstallTempFileCleanup() {
  sigset_t set = CleanupSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread([set] {
    int sig = 0;
    if (sigwait(&set, &sig) != 0) return;
    {
      std::lock_guard lock(RegistryMutex());
      // With a.sql moved to a.sql.bak and the old backup in a temporary file, a.sql.bak first
      // becomes a.sql again, then the old backup gets its name back.
      for (const auto& [from, to] : MovesBack()) std::rename(from.c_str(), to.c_str());
      for (const auto& [path, home] : Registry()) {
        if (home.empty()) {
          ::unlink(path.c_str());
        } else {
          std::rename(path.c_str(), home.c_str());
        }
      }
      Registry().clear();
      // Held while the process ends: no new file appears after the sweep.
      signal(sig, SIG_DFL);
      // The signal is still blocked in this thread, where raise would only leave it pending.
      sigset_t one;
      sigemptyset(&one);
      sigaddset(&one, sig);
      pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
      raise(sig);
    }
    // Reached only if raise returns; SIGINT, number 2, gives 130.
    _exit(128 + sig);
  }).detach();
}

}  // namespace vorn::cli
