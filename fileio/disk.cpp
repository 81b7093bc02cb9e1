/*
 * Passes each Disk method on to its system call, with result and errno unchanged and no retry, so
 * EINTR is left to the callers. CurrentDisk hands out whatever object the atomic pointer holds,
 * which is the system's Disk until InstallDisk swaps it.
 */
#include "fileio/disk.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>

namespace vorn::fileio {

int Disk::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
int Disk::MakeTemp(char* pattern, int suffixLength) {
  // The pattern is rewritten in place, so it must be a writable array; the flag keeps child
  // programs from inheriting the descriptor.
  return ::mkostemps(pattern, suffixLength, O_CLOEXEC);
}
ssize_t Disk::Read(int fd, void* data, size_t size) { return ::read(fd, data, size); }
ssize_t Disk::ReadAt(int fd, void* data, size_t size, off_t offset) {
  return ::pread(fd, data, size, offset);
}
ssize_t Disk::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int Disk::Sync(int fd) { return ::fsync(fd); }
int Disk::StartWriteback(int fd, off_t offset, off_t length) {
  // This flushes neither file metadata nor the drive's cache, so it cannot replace Sync.
  return ::sync_file_range(fd, offset, length, SYNC_FILE_RANGE_WRITE);
}
int Disk::Close(int fd) { return ::close(fd); }
int Disk::Stat(const char* path, struct stat* st) { return ::stat(path, st); }
int Disk::LinkStat(const char* path, struct stat* st) { return ::lstat(path, st); }
int Disk::FileStat(int fd, struct stat* st) { return ::fstat(fd, st); }
int Disk::ChangeOwner(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int Disk::ChangeMode(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int Disk::Rename(const char* from, const char* to) { return ::rename(from, to); }
int Disk::Link(const char* from, const char* to) { return ::link(from, to); }
int Disk::Unlink(const char* path) { return ::unlink(path); }
int Disk::MakeFolder(const char* path, mode_t mode) { return ::mkdir(path, mode); }

int Disk::ResolvePath(const char* path, std::string& resolved) {
  // Given a null buffer, realpath allocates the result, which has to be freed here; on failure
  // resolved keeps its old value.
  char* r = ::realpath(path, nullptr);
  if (!r) return -1;
  resolved = r;
  ::free(r);
  return 0;
}

namespace {
Disk systemDisk;
// The pointer does not own its target: an installed Disk must live until another takes its place.
std::atomic<Disk*> current{&systemDisk};
}  // namespace

Disk& CurrentDisk() { return *current.load(std::memory_order_acquire); }

Disk* InstallDisk(Disk* disk) {
  Disk* before = current.exchange(disk ? disk : &systemDisk);
  // The system's Disk is reported as nullptr, so passing the result back to InstallDisk restores
  // the earlier state in either case.
  return before == &systemDisk ? nullptr : before;
}

}  // namespace vorn::fileio
