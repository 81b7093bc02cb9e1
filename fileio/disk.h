// The one door of the file layer to the system: every system call the layer
// makes goes through the current Disk. Tests put a Disk of their own in its
// place to inject faults (a full disk, a failed rename or fsync, a missing
// folder) that permissions cannot stand in for: root ignores them.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace vorn::fileio {

// Each call reports as its system call does: -1 (or nullptr) with errno set.
class Disk {
 public:
  virtual ~Disk() = default;

  virtual int Open(const char* path, int flags, mode_t mode);
  // mkstemps: the six X before the last suffixLength characters of pattern
  // become a fresh name; the file is created exclusively with mode 0600.
  virtual int MakeTemp(char* pattern, int suffixLength = 0);
  virtual ssize_t Read(int fd, void* data, size_t size);
  // pread: at offset, the file position untouched.
  virtual ssize_t ReadAt(int fd, void* data, size_t size, off_t offset);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Sync(int fd);
  // sync_file_range WRITE: starts writing the range to disk, waits for none
  // of it (so that the Sync at the end has little left to wait for).
  virtual int StartWriteback(int fd, off_t offset, off_t length);
  virtual int Close(int fd);
  virtual int Stat(const char* path, struct stat* st);
  virtual int LinkStat(const char* path, struct stat* st);
  virtual int FileStat(int fd, struct stat* st);
  virtual int ChangeOwner(int fd, uid_t owner, gid_t group);
  virtual int ChangeMode(int fd, mode_t mode);
  virtual int Rename(const char* from, const char* to);
  virtual int Link(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual int MakeFolder(const char* path, mode_t mode);
  // realpath: the path with every symbolic link resolved.
  virtual int ResolvePath(const char* path, std::string& resolved);
};

// The Disk in use: the system's, unless a test installed another.
Disk& CurrentDisk();
// Installs disk for the whole process (nullptr: the system's again) and
// returns the one installed before. Not for use while other threads run.
Disk* InstallDisk(Disk* disk);

}  // namespace vorn::fileio
