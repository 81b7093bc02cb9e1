#include "cli/backup_names.h"

#include <filesystem>
#include <map>
#include <system_error>

#include "batch/backup_and_format.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

fs::path AbsoluteFile(const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  fs::path folder = fs::weakly_canonical(fs::absolute(p, ec).parent_path(), ec);
  if (ec) folder = fs::absolute(p, ec).parent_path().lexically_normal();
  return folder / p.filename();
}

// The backup name of file, an absolute name as AbsoluteFile gives it.
std::string BackupOf(const fs::path& file) {
  fs::path backup = BackupName(file.string());
  if (backup.filename() == "~") backup = file.string() + ".~";
  return backup.string();
}

}  // namespace

std::string AbsoluteFileName(const std::string& path) { return AbsoluteFile(path).string(); }

std::string RunBackupName(const std::string& path) { return BackupOf(AbsoluteFile(path)); }

std::vector<std::string> SharedBackupProblems(const std::vector<std::string>& paths) {
  std::vector<fs::path> files;  // the absolute name of each path
  std::map<std::string, size_t> fileOf;  // absolute name to the index of its path
  for (size_t i = 0; i < paths.size(); ++i) {
    files.push_back(AbsoluteFile(paths[i]));
    fileOf.emplace(files.back().string(), i);
  }
  std::map<std::string, size_t> backupOf;  // backup names taken, by the path that takes it
  std::vector<std::string> problems(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string file = files[i].string();
    const std::string backup = BackupOf(files[i]);
    if (backup == file) continue;  // named like a backup: refused when it is formatted
    if (auto other = fileOf.find(backup); other != fileOf.end()) {
      problems[i] = "not formatted: its backup name is " + paths[other->second] +
                    ", a file of this run (--no-backup keeps no backup)";
      continue;
    }
    if (auto [it, added] = backupOf.emplace(backup, i); !added) {
      // The backup name in the folder as the path spells it.
      const std::string shown = (fs::path(paths[i]).parent_path() / fs::path(backup).filename()).string();
      problems[i] = "not formatted: its backup name " + shown + " is also the backup name of " +
                    paths[it->second] + " (--no-backup keeps no backup)";
    }
  }
  return problems;
}

}  // namespace vorn::cli
