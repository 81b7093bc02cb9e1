#include "batch/backup_and_format.h"

#include <sys/stat.h>

#include <cstdio>

#include "engine/engine.h"

namespace vorn {

std::string BackupName(const std::string& path) {
  // The point may lie in a directory name: the rule looks at the whole path.
  if (path.find('.') == std::string::npos) return path + ".~";
  std::string backup = path;
  backup.back() = '~';
  return backup;
}

int BackupAndFormat(const std::string& path) {
  const std::string backup = BackupName(path);
  // A path that already ends in "~" after a point is its own backup name:
  // deleting "the old backup" would delete the file itself.
  if (backup == path) return kBackupMoveFailed;
  // Only when there is one: even a failing unlink takes the folder's lock,
  // which parallel runs in one folder then queue on.
  struct stat st;
  if (::lstat(backup.c_str(), &st) == 0) std::remove(backup.c_str());  // a failure shows up below
  if (std::rename(path.c_str(), backup.c_str()) != 0) return kBackupMoveFailed;
  const int result = FormatFile(backup.c_str(), path.c_str());
  if (result != kFormatDone) {
    // Never leave the file missing, empty or half written: its previous text
    // goes back under its own name.
    std::rename(backup.c_str(), path.c_str());
  }
  return result;
}

}  // namespace vorn
