#include "batch/backup_and_format.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "batch/file_streams.h"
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
  fileio::Disk& disk = fileio::CurrentDisk();
  struct stat st;
  if (disk.LinkStat(path.c_str(), &st) != 0) {
    reason();
    return kBackupMoveFailed;
  }
  const int in = disk.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (in < 0 || disk.FileStat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    if (in >= 0) {
      errno = EINVAL;
      disk.Close(in);
    }
    reason();
    return kInputNotOpened;
  }
  auto out = fileio::Replacement::Begin(path, error);
  if (!out) {
    disk.Close(in);
    return kOutputNotOpened;
  }
  DescriptorInput input(in);
  DescriptorOutput output(out->fd(), /*writeback=*/true);
  const int result = Format(request, input, output).code;
  disk.Close(in);
  if (result == kScannerReadFailed && error) *error = std::strerror(input.error());
  if (result == kOutputWriteFailed && error) *error = std::strerror(output.error());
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
