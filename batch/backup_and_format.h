// Formatting one file in place: the file is formatted into a temporary file
// beside it, which replaces it only when the run succeeded; the previous
// text then stays under the backup name.
#pragma once

#include <string>

#include "engine/engine.h"

namespace vorn {

// The file could not be moved to its backup name; it is left as it was.
inline constexpr int kBackupMoveFailed = -12;
// The formatted text could not take the file's place (the rename failed);
// the file and its backup are left as they were.
inline constexpr int kReplaceFailed = -13;

// The backup name of a path: with a "." anywhere in the path, the path with
// its last character replaced by "~"; otherwise the path followed by ".~".
// (query.sql gives query.sq~, query.c gives query.~, query gives query.~.)
std::string BackupName(const std::string& path);

// Formats the file at path as request asks into a temporary file beside it
// and, when FormatFile gives kFormatDone, puts the result in its place
// (flushed to disk, with the file's owner, group and mode) and the previous
// text under the name backup (none when empty), replacing an old backup only
// then. Any other result leaves the file and its old backup as they were.
// Returns the run's result, or: kBackupMoveFailed when the file does not
// exist or the backup cannot be made, kInputNotOpened when it cannot be
// opened or is no regular file, kOutputNotOpened when no temporary file can
// be made beside it, kOutputWriteFailed when the result cannot be written or
// flushed to disk, kReplaceFailed when it cannot take the file's place.
// error, when given, gets the system's reason for those and for
// kScannerReadFailed.
int FormatInPlace(const FormatRequest& request, const std::string& path, const std::string& backup,
                  std::string* error = nullptr);

// FormatInPlace with the backup name BackupName(path). A path that is its
// own backup name (x.sq~) gives kBackupMoveFailed and is not touched.
int BackupAndFormat(const FormatRequest& request, const std::string& path);

}  // namespace vorn
