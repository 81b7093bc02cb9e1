#include "fileio/write_whole.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "fileio/copy_read.h"
#include "fileio/disk.h"

namespace vorn::fileio {

namespace {

// Read once before any thread starts: umask cannot be read without setting it.
const mode_t kNewFileMode = [] {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}();

std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Reason() { return std::strerror(errno); }

// A name beside path in the temporary files' form, not yet used (the link
// that takes it fails when another file got there first).
std::string NameBeside(const std::string& path) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}()};
  std::string name = FolderOf(path) + "/.vorn-";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

// Gives the file at from a second name beside it, by a hard link or, on a
// file system without them, by a move (moved); false, with errno set, when
// neither works.
bool NameAside(const std::string& from, std::string& name, bool& moved) {
  name = NameBeside(from);
  moved = false;
  if (CurrentDisk().Link(from.c_str(), name.c_str()) == 0) return true;
  moved = true;
  if (CurrentDisk().Rename(from.c_str(), name.c_str()) == 0) return true;
  name.clear();
  return false;
}

}  // namespace

mode_t NewFileMode() { return kNewFileMode; }

std::string ResolveTarget(const std::string& path) {
  struct stat st;
  if (CurrentDisk().LinkStat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::string resolved;
  return CurrentDisk().ResolvePath(path.c_str(), resolved) == 0 ? resolved : path;
}

std::optional<Replacement> Replacement::Begin(const std::string& target, std::string* error) {
  std::string real = ResolveTarget(target);
  auto temp = TempFile::Create(FolderOf(real), error);
  if (!temp) return std::nullopt;
  return Replacement(std::move(*temp), std::move(real));
}

CommitResult Replacement::Commit(std::string* error, const std::string& backup) {
  auto fail = [&](CommitResult r) {
    if (error) *error = Reason();
    return r;
  };
  Disk& disk = CurrentDisk();
  // Owner, group and mode of the file replaced. Owner first: a change of
  // owner clears the set-id bits. Where the owner cannot be kept (not run as
  // root) the file becomes the writer's, without setuid and setgid.
  struct stat old, mine;
  const bool exists = disk.Stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  mode_t mode = exists ? old.st_mode & 07777 : kNewFileMode;
  if (exists) {
    if (disk.FileStat(temp_.fd(), &mine) != 0) return fail(CommitResult::kNotWritten);
    if ((mine.st_uid != old.st_uid || mine.st_gid != old.st_gid) &&
        disk.ChangeOwner(temp_.fd(), old.st_uid, old.st_gid) != 0)
      mode &= ~mode_t(S_ISUID | S_ISGID);
  }
  if (disk.ChangeMode(temp_.fd(), mode) != 0) return fail(CommitResult::kNotWritten);
  if (disk.Sync(temp_.fd()) != 0) return fail(CommitResult::kNotWritten);
  if (!temp_.Close()) return fail(CommitResult::kNotWritten);

  HoldInterrupts hold;
  if (backup.empty() || !exists) {
    if (disk.Rename(temp_.path().c_str(), target_.c_str()) != 0) return fail(CommitResult::kNotReplaced);
    temp_.Release();
    return CommitResult::kDone;
  }

  // With a backup: the old backup is kept under a second name, the previous
  // text takes the backup name, then the new text the target's name. Each
  // step is one link or rename, so the previous text never lacks a name;
  // a failure undoes what was done, and the old backup goes last.
  struct stat st;
  std::string oldBackup;  // the old backup's second name, if there is one
  bool oldBackupMoved = false;
  const bool hasOldBackup = disk.LinkStat(backup.c_str(), &st) == 0;
  if (hasOldBackup && !NameAside(backup, oldBackup, oldBackupMoved))
    return fail(CommitResult::kBackupNotMade);
  auto dropOldBackup = [&] {
    if (!oldBackup.empty()) disk.Unlink(oldBackup.c_str());
  };
  // Before the backup name was taken, a second name just goes (a rename
  // between two names of one file would do nothing); afterwards, and for a
  // moved backup, the old backup takes its name again.
  bool backupTaken = false;
  auto restoreOldBackup = [&] {
    int saved = errno;
    if (oldBackupMoved || backupTaken) {
      if (!oldBackup.empty()) disk.Rename(oldBackup.c_str(), backup.c_str());
    } else {
      dropOldBackup();
    }
    errno = saved;
  };
  // The previous text takes the backup name: a second name first (a hard
  // link), renamed over the backup name; on a file system without hard
  // links it moves there, and moves back when the new text cannot follow.
  std::string previous = NameBeside(target_);
  const bool linked = disk.Link(target_.c_str(), previous.c_str()) == 0;
  if (linked ? disk.Rename(previous.c_str(), backup.c_str()) != 0
             : disk.Rename(target_.c_str(), backup.c_str()) != 0) {
    int saved = errno;
    if (linked) disk.Unlink(previous.c_str());
    errno = saved;
    restoreOldBackup();
    return fail(CommitResult::kBackupNotMade);
  }
  backupTaken = true;
  if (disk.Rename(temp_.path().c_str(), target_.c_str()) != 0) {
    int saved = errno;
    if (!linked) disk.Rename(backup.c_str(), target_.c_str());
    errno = saved;
    restoreOldBackup();
    return fail(CommitResult::kNotReplaced);
  }
  // A backup that was already another name of the file: the rename did
  // nothing and the second name is still there.
  if (linked && hasOldBackup && st.st_ino == old.st_ino && st.st_dev == old.st_dev)
    disk.Unlink(previous.c_str());
  temp_.Release();
  dropOldBackup();
  return CommitResult::kDone;
}

bool WriteWhole(const std::string& target, std::string_view text, std::string* error) {
  auto out = Replacement::Begin(target, error);
  if (!out) return false;
  if (!WriteAll(out->fd(), text)) {
    if (error) *error = Reason();
    return false;
  }
  return out->Commit(error) == CommitResult::kDone;
}

}  // namespace vorn::fileio
