// Formatting one file in place: the file moves to its backup name and the
// backup is formatted into the file's own path, so that the previous text
// stays in the backup.
#pragma once

#include <string>

namespace vorn {

// The file could not be moved to its backup name; it is left as it was.
inline constexpr int kBackupMoveFailed = -12;

// The backup name of a path: with a "." anywhere in the path, the path with
// its last character replaced by "~"; otherwise the path followed by ".~".
// (query.sql gives query.sq~, query.c gives query.~, query gives query.~.)
std::string BackupName(const std::string& path);

// Deletes an old backup, moves the file to its backup name and formats the
// backup into the file's path under formatOptions. Returns kBackupMoveFailed
// when the move fails, otherwise FormatFile's result. When formatting fails
// after the move (any result but kFormatDone, "no SQL" included), the file is
// restored from the backup, so it holds its previous text and no backup
// remains. A path that is its own backup name (x.sq~) gives kBackupMoveFailed
// and is not touched.
int BackupAndFormat(const std::string& path);

}  // namespace vorn
