// Reading, writing and copying bytes through the current Disk, as they are
// (no line-end translation). Failures set errno.
#pragma once

#include <string>
#include <string_view>

namespace vorn::fileio {

// Writes all of text to fd, going on after short writes and EINTR.
bool WriteAll(int fd, std::string_view text);
// Appends everything fd has left to read to text.
bool ReadAll(int fd, std::string& text);
// Copies everything from has left to read to to; copied counts the bytes.
bool CopyAll(int from, int to, long* copied = nullptr);

// Opens path for writing without following a symbolic link at its end, mode
// 0600 when it is created. append: at the end, else the file is emptied.
// A file descriptor, or -1.
int OpenForWriting(const std::string& path, bool append);

// The whole file; false when it cannot be opened or a read fails.
bool ReadFile(const std::string& path, std::string& text);
// Creates or empties the file (or appends to it) and writes text.
bool WriteFile(const std::string& path, std::string_view text, bool append = false);
// Appends every byte of source to destination; the number of bytes copied,
// or -1 when either file cannot be opened (nothing is copied then) or a read
// or write fails on the way.
long AppendFile(const std::string& source, const std::string& destination);
// Whether both files can be read and hold the same bytes.
bool SameContents(const std::string& a, const std::string& b);

}  // namespace vorn::fileio
