/*
 * Carries the engine's reads and writes to open file descriptors, remembering the first error so
 * that later calls fail at once.
 */
#include "batch/file_streams.h"

#include <sys/stat.h>

#include <cerrno>

#include "fileio/copy_read.h"
#include "fileio/disk.h"

namespace vorn {

// Returns 0 both at the end of the file and on failure; Failed tells them apart. An interrupted
// read is tried again at the same offset.
size_t DescriptorInput::Read(char* dst, size_t max) {
  if (error_ != 0) return 0;
  for (;;) {
    ssize_t n = fileio::CurrentDisk().ReadAt(fd_, dst, max, offset_);
    if (n >= 0) {
      offset_ += n;
      return size_t(n);
    }
    if (errno != EINTR) {
      error_ = errno;
      return 0;
    }
  }
}

void DescriptorInput::Rewind() { offset_ = 0; }

int64_t DescriptorInput::SizeHint() const {
  struct stat st;
  if (fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

bool DescriptorOutput::Write(const char* data, size_t length) {
  if (error_ != 0) return false;
  if (!fileio::WriteAll(fd_, std::string_view(data, length))) {
    // EIO stands in when errno is 0, because a zero error_ would mean success.
    error_ = errno ? errno : EIO;
    return false;
  }
  written_ += off_t(length);
  // A failure here only means the flush at the end does all the work.
  constexpr off_t kWritebackStep = 8 << 20;
  // Writes of 3 MiB are first handed over after the third, at 9 MiB.
  if (writeback_ && written_ - handedOver_ >= kWritebackStep) {
    fileio::CurrentDisk().StartWriteback(fd_, handedOver_, written_ - handedOver_);
    handedOver_ = written_;
  }
  return true;
}

}  // namespace vorn
