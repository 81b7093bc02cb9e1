/*
 * Moves text through two temporary files with POSIX and stdio calls. MakeTempNames fills the two
 * shared paths, the write, append and read routines work on whatever path they are given, and
 * RemoveTempFiles deletes what the shared paths name. Files opened here are closed on failure as
 * well as on success.
 */
#include "app/temp_text_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/temp_file.h"

namespace vorn {

std::string tempInputPath;
std::string tempOutputPath;

namespace {

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // write() may take fewer bytes than asked: of 10, 4 may go first, and the loop then offers the
    // remaining 6. An interrupted call is repeated unchanged.
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

int WriteOrAppend(const std::string& path, const std::string& text, bool append) {
  int fd = platform::OpenForWriting(path, append);
  if (fd < 0) return -1;
  bool ok = WriteAll(fd, text.data(), text.size());
  // close() comes first in the expression so that it runs even after a failed write.
  ok = ::close(fd) == 0 && ok;
  return ok ? 0 : -1;
}

}  // namespace

int MakeTempNames() {
  tempInputPath.clear();
  tempOutputPath.clear();
  tempInputPath = platform::CreateTempFile("vorn-in-");
  tempOutputPath = platform::CreateTempFile("vorn-out-");
  // After a failure the path that was created stays set, so RemoveTempFiles can delete it.
  return tempInputPath.empty() || tempOutputPath.empty() ? -1 : 0;
}

void RemoveTempFiles() {
  if (!tempOutputPath.empty()) std::remove(tempOutputPath.c_str());
  if (!tempInputPath.empty()) std::remove(tempInputPath.c_str());
}

int WriteTextFile(const std::string& path, const std::string& text) {
  return WriteOrAppend(path, text, false);
}

int AppendTextFile(const std::string& path, const std::string& text) {
  return WriteOrAppend(path, text, true);
}

long AppendFileToFile(const std::string& source, const std::string& destination) {
  int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return -1;
  int out = platform::OpenForWriting(destination, true);
  if (out < 0) {
    ::close(in);
    return -1;
  }
  long copied = 0;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) break;
    if (n < 0 || !WriteAll(out, buffer, size_t(n))) {
      copied = -1;
      break;
    }
    copied += n;
  }
  ::close(in);
  if (::close(out) != 0) copied = -1;
  return copied;
}

int ReadTextFile(const std::string& path, std::string& text) {
  text.clear();
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  char piece[1024];
  for (;;) {
    size_t n = std::fread(piece, 1, sizeof piece, file);
    text.append(piece, n);  // the whole piece: a NUL byte is kept like any other
    // A short piece means end of file or an error; 2500 bytes arrive as 1024, 1024 and 452.
    if (n < sizeof piece) break;
  }
  // A read that failed on the way gives part of the file, not the file.
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  return failed ? -1 : 0;
}

}  // namespace vorn
