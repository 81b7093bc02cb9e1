/*
 * Makes new empty files in the temporary directory and opens files for writing at the POSIX level.
 * The caller owns the results: the file that CreateTempFile leaves on disk and the descriptor from
 * OpenForWriting.
 */
#include "platform/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace vorn::platform {

std::string TempDirectory() {
  const char* dir = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. Below, "/var/tmp//" becomes "/var/tmp", while "/" stays as it
  // is.
  std::string d = dir && *dir ? dir : "/tmp";
  while (d.size() > 1 && d.back() == '/') d.pop_back();
  return d;
}

std::string CreateTempFile(const std::string& prefix, const std::string& suffix) {
  // mkstemps overwrites the six X in this string, so path holds the real name afterwards.
  std::string path = TempDirectory() + "/" + prefix + "XXXXXX" + suffix;
  // mkstemps creates the file with O_CREAT | O_EXCL and mode 0600.
  int fd = mkstemps(path.data(), int(suffix.size()));
  if (fd < 0) return {};
  ::close(fd);
  return path;
}

int OpenForWriting(const std::string& path, bool append) {
  int flags = O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  return ::open(path.c_str(), flags, S_IRUSR | S_IWUSR);
}

}  // namespace vorn::platform
