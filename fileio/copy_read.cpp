/*
 * Moves bytes between descriptors and strings, with every system call going through CurrentDisk.
 * ReadSome and WriteAll absorb interrupted calls, ReadAll and CopyAll loop over them block by
 * block, and the functions that take paths open, run such a loop and close. When a read or write
 * fails, the descriptors are closed through CloseQuietly, so errno still tells the first cause.
 */
#include "fileio/copy_read.h"

#include <fcntl.h>

#include <cerrno>
#include <cstring>

#include "fileio/disk.h"

namespace vorn::fileio {

namespace {

constexpr size_t kBlock = 1 << 16;

// Reads up to size bytes, going on after EINTR; 0 at the end, -1 on error.
ssize_t ReadSome(int fd, char* data, size_t size) {
  for (;;) {
    ssize_t n = CurrentDisk().Read(fd, data, size);
    // A short read is returned as it is, so callers have to loop until they get 0.
    if (n >= 0 || errno != EINTR) return n;
  }
}

// Closes fd keeping the errno of an earlier failure.
void CloseQuietly(int fd) {
  int saved = errno;
  CurrentDisk().Close(fd);
  errno = saved;
}

}  // namespace

bool WriteAll(int fd, std::string_view text) {
  const char* data = text.data();
  size_t size = text.size();
  while (size > 0) {
    ssize_t n = CurrentDisk().Write(fd, data, size);
    if (n < 0) {
      // An interrupted write has taken no bytes, so data and size stay as they are for the retry.
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

bool ReadAll(int fd, std::string& text) {
  char block[kBlock];
  for (;;) {
    ssize_t n = ReadSome(fd, block, sizeof block);
    if (n < 0) return false;
    if (n == 0) return true;
    text.append(block, size_t(n));
  }
}

bool CopyAll(int from, int to, long* copied) {
  char block[kBlock];
  long total = 0;
  bool ok = true;
  for (;;) {
    ssize_t n = ReadSome(from, block, sizeof block);
    if (n == 0) break;
    // The test for n < 0 comes first, so that -1 is never converted to a huge size_t.
    if (n < 0 || !WriteAll(to, std::string_view(block, size_t(n)))) {
      ok = false;
      break;
    }
    total += n;
  }
  // Set on failure too; a block whose write failed part of the way is not counted, though some of
  // its bytes may have reached the target.
  if (copied) *copied = total;
  return ok;
}

int OpenForWriting(const std::string& path, bool append) {
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  return CurrentDisk().Open(path.c_str(), flags, S_IRUSR | S_IWUSR);
}

bool ReadFile(const std::string& path, std::string& text) {
  // Emptied before the open, so a failed open leaves no old contents; a read that fails later
  // leaves the bytes read so far.
  text.clear();
  int fd = CurrentDisk().Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fd < 0) return false;
  bool ok = ReadAll(fd, text);
  CloseQuietly(fd);
  return ok;
}

bool WriteFile(const std::string& path, std::string_view text, bool append) {
  int fd = OpenForWriting(path, append);
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text);
  if (!ok) {
    CloseQuietly(fd);
    return false;
  }
  // Some file systems report a delayed write error only at close, so its result decides success.
  return CurrentDisk().Close(fd) == 0;
}

long AppendFile(const std::string& source, const std::string& destination) {
  // The source is opened first, so a missing source does not create the destination.
  int in = CurrentDisk().Open(source.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (in < 0) return -1;
  int out = OpenForWriting(destination, true);
  if (out < 0) {
    CloseQuietly(in);
    return -1;
  }
  long copied = 0;
  bool ok = CopyAll(in, out, &copied);
  CloseQuietly(in);
  if (!ok) {
    CloseQuietly(out);
    return -1;
  }
  return CurrentDisk().Close(out) == 0 ? copied : -1;
}

bool SameContents(const std::string& a, const std::string& b) {
  int fa = CurrentDisk().Open(a.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fa < 0) return false;
  int fb = CurrentDisk().Open(b.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (fb < 0) {
    CloseQuietly(fa);
    return false;
  }
  // Static, to keep 128 KiB off the stack, and per thread, so that parallel comparisons do not
  // share blocks.
  static thread_local char ba[kBlock], bb[kBlock];
  bool same = true;
  for (;;) {
    // Files are read in full blocks, so both sides stay in step.
    size_t na = 0, nb = 0;
    // After each fill loop n is positive for a full block, 0 at the end of the file and negative
    // on an error.
    ssize_t n;
    while (na < kBlock && (n = ReadSome(fa, ba + na, kBlock - na)) > 0) na += size_t(n);
    if (n < 0) same = false;
    while (nb < kBlock && (n = ReadSome(fb, bb + nb, kBlock - nb)) > 0) nb += size_t(n);
    if (n < 0) same = false;
    if (!same || na != nb || std::memcmp(ba, bb, na) != 0) {
      same = false;
      break;
    }
    // A short block means both files ended together. Two equal files of 65,536 bytes need a second
    // round, which reads 0 bytes from each and stops here.
    if (na < kBlock) break;
  }
  CloseQuietly(fa);
  CloseQuietly(fb);
  return same;
}

}  // namespace vorn::fileio
