#include "batch/backup_and_format.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/engine.h"
#include "fileio/disk.h"
#include "fileio/write_whole.h"

namespace vorn {

std::string BackupName(const std::string& path) {
  // The point may lie in a directory name: the rule looks at the whole path.
  if (path.find('.') == std::string::npos) return path + ".~";
  std::string backup = path;
  backup.back() = '~';
  return backup;
}

int FormatInPlace(const FormatRequest& request, const std::string& path, const std::string& backup,
                  std::string* error) {
  auto reason = [&] {
    if (error) *error = std::strerror(errno);
  };
  struct stat st;
  if (fileio::CurrentDisk().LinkStat(path.c_str(), &st) != 0) {
    reason();
    return kBackupMoveFailed;
  }
  auto out = fileio::Replacement::Begin(path, error);
  if (!out) return kOutputNotOpened;
  const int result =
      FormatFile(request, path.c_str(), fileio::ReopenName(out->fd(), out->path()).c_str()).code;
  if (result != kFormatDone) return result;  // the temporary file goes, nothing else changed
  switch (out->Commit(error, backup)) {
    case fileio::CommitResult::kDone: return kFormatDone;
    case fileio::CommitResult::kNotWritten: return kOutputWriteFailed;
    case fileio::CommitResult::kBackupNotMade: return kBackupMoveFailed;
    case fileio::CommitResult::kNotReplaced: return kReplaceFailed;
  }
  return kReplaceFailed;
}

int BackupAndFormat(const FormatRequest& request, const std::string& path) {
  const std::string backup = BackupName(path);
  // A path that already ends in "~" after a point is its own backup name:
  // replacing "the old backup" would replace the file itself.
  if (backup == path) return kBackupMoveFailed;
  return FormatInPlace(request, path, backup);
}

}  // namespace vorn
