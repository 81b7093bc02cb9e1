// Temporary files created safely: a fresh name in the user's temporary
// directory ($TMPDIR, else /tmp), created exclusively with mode 0600.
#pragma once

#include <string>

namespace vorn::platform {

// The directory in which temporary files are made.
std::string TempDirectory();

// Creates a new empty file named prefix + six random characters + suffix in
// TempDirectory(); returns its path, or an empty text when none could be made.
std::string CreateTempFile(const std::string& prefix = "vorn-",
                           const std::string& suffix = "");

// Opens path for writing without following a symbolic link at its end, with
// mode 0600 when it is created. append: write at the end, else empty the file.
// Returns a file descriptor or -1.
int OpenForWriting(const std::string& path, bool append);

}  // namespace vorn::platform
