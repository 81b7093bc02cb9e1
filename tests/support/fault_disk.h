// A Disk that fails chosen system calls of the file layer: the n-th call of
// an operation (or every call from the n-th on) fails with a chosen errno.
// Installed for the life of the object.
#pragma once

#include <cerrno>
#include <map>
#include <string>

#include "fileio/disk.h"

namespace vorn::testing {

enum class DiskOp { kOpen, kMakeTemp, kRead, kWrite, kSync, kClose, kChangeOwner, kChangeMode, kRename, kLink, kUnlink };

inline const char* DiskOpName(DiskOp op) {
  static const char* const kNames[] = {"open", "mkstemp", "read", "write", "fsync", "close",
                                       "fchown", "fchmod", "rename", "link", "unlink"};
  return kNames[int(op)];
}

struct Fault {
  DiskOp op;
  int call = 1;           // the first call that fails, counting from 1
  int error = EIO;
  bool onward = false;    // every later call fails too
};

class FaultDisk : public fileio::Disk {
 public:
  FaultDisk() { previous_ = fileio::InstallDisk(this); }
  explicit FaultDisk(Fault fault) : FaultDisk() { Add(fault); }
  ~FaultDisk() override { fileio::InstallDisk(previous_); }
  FaultDisk(const FaultDisk&) = delete;
  FaultDisk& operator=(const FaultDisk&) = delete;

  void Add(Fault fault) { faults_[fault.op] = fault; }
  int Calls(DiskOp op) const {
    auto it = calls_.find(op);
    return it == calls_.end() ? 0 : it->second;
  }

  int Open(const char* path, int flags, mode_t mode) override {
    return Fails(DiskOp::kOpen) ? -1 : Disk::Open(path, flags, mode);
  }
  int MakeTemp(char* pattern, int suffixLength) override {
    return Fails(DiskOp::kMakeTemp) ? -1 : Disk::MakeTemp(pattern, suffixLength);
  }
  ssize_t Read(int fd, void* data, size_t size) override {
    return Fails(DiskOp::kRead) ? -1 : Disk::Read(fd, data, size);
  }
  // A read at an offset fails as a read does.
  ssize_t ReadAt(int fd, void* data, size_t size, off_t offset) override {
    return Fails(DiskOp::kRead) ? -1 : Disk::ReadAt(fd, data, size, offset);
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    return Fails(DiskOp::kWrite) ? -1 : Disk::Write(fd, data, size);
  }
  int Sync(int fd) override { return Fails(DiskOp::kSync) ? -1 : Disk::Sync(fd); }
  int Close(int fd) override {
    // The descriptor is closed all the same, as close(2) does on EIO.
    int r = Disk::Close(fd);
    return Fails(DiskOp::kClose) ? -1 : r;
  }
  int ChangeOwner(int fd, uid_t owner, gid_t group) override {
    return Fails(DiskOp::kChangeOwner) ? -1 : Disk::ChangeOwner(fd, owner, group);
  }
  int ChangeMode(int fd, mode_t mode) override {
    return Fails(DiskOp::kChangeMode) ? -1 : Disk::ChangeMode(fd, mode);
  }
  int Rename(const char* from, const char* to) override {
    return Fails(DiskOp::kRename) ? -1 : Disk::Rename(from, to);
  }
  int Link(const char* from, const char* to) override {
    return Fails(DiskOp::kLink) ? -1 : Disk::Link(from, to);
  }
  int Unlink(const char* path) override { return Fails(DiskOp::kUnlink) ? -1 : Disk::Unlink(path); }

 private:
  bool Fails(DiskOp op) {
    int n = ++calls_[op];
    auto it = faults_.find(op);
    if (it == faults_.end()) return false;
    const Fault& f = it->second;
    if (n == f.call || (f.onward && n > f.call)) {
      errno = f.error;
      return true;
    }
    return false;
  }

  fileio::Disk* previous_ = nullptr;
  std::map<DiskOp, Fault> faults_;
  std::map<DiskOp, int> calls_;
};

}  // namespace vorn::testing
