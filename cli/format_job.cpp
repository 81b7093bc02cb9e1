#include "cli/format_job.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "batch/backup_and_format.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

// The file mode a newly created file gets (0666 less the umask), read once
// before any thread starts.
const mode_t kNewFileMode = [] {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return static_cast<mode_t>(0666 & ~mask);
}();

// Copies the rest of in into the file to, replacing what it held; false on
// any failure.
bool CopyFile(FILE* in, const std::string& to) {
  FILE* out = std::fopen(to.c_str(), "wb");
  if (!out) return false;
  bool ok = CopyStream(in, out);
  ok = std::fclose(out) == 0 && ok;
  return ok;
}

bool CopyFile(const std::string& from, const std::string& to) {
  FILE* in = std::fopen(from.c_str(), "rb");
  if (!in) return false;
  bool ok = CopyFile(in, to);
  std::fclose(in);
  return ok;
}

bool SameBytes(const std::string& a, const std::string& b) {
  FILE* fa = std::fopen(a.c_str(), "rb");
  FILE* fb = std::fopen(b.c_str(), "rb");
  bool same = fa && fb;
  char ba[1 << 15], bb[1 << 15];
  while (same) {
    size_t na = std::fread(ba, 1, sizeof ba, fa);
    size_t nb = std::fread(bb, 1, sizeof bb, fb);
    if (na != nb || std::memcmp(ba, bb, na) != 0) same = false;
    if (na == 0) break;
  }
  if (fa) std::fclose(fa);
  if (fb) std::fclose(fb);
  return same;
}

std::string ErrnoText(int error) { return std::strerror(error); }

// Why FormatFile gave result, in words.
std::string FailureText(int result, const std::string& input, const std::string& output) {
  switch (result) {
    case kInputNotOpened: {
      int fd = ::open(input.c_str(), O_RDONLY);
      int error = errno;
      if (fd >= 0) ::close(fd);
      return "cannot read the file: " + ErrnoText(fd >= 0 ? EIO : error);
    }
    case kOutputNotOpened: {
      int error = errno;
      return "cannot write " + output + ": " + ErrnoText(error);
    }
    case kScannerOverflow:
      return "not formatted: one token is longer than the scanner's limit of 16,383 bytes";
    case kScannerReadFailed:
      return "not formatted: reading the file failed";
    case kScannerInternalError:
      return "not formatted: internal scanner error";
    case kOutputWriteFailed:
      return "not formatted: writing the formatted text failed";
    default:
      return "not formatted (result " + std::to_string(result) + ")";
  }
}

class Runner {
 public:
  Runner(const Job& job, const JobSettings& settings) : job_(job), settings_(settings) {
    name_ = job.input.Name();
    previousSink_ = SetStatusSink([this](const char* text) {
      std::string line(text);
      if (!line.empty() && line.back() == '\n') line.pop_back();
      result_.messages.push_back({StatusLevel(line), name_ + ": " + line});
    });
  }
  ~Runner() { SetStatusSink(std::move(previousSink_)); }

  JobResult Run() {
    if (!PrepareInput()) return std::move(result_);
    switch (settings_.mode) {
      case Mode::kStandardOutput: ToStandardOutput(); break;
      case Mode::kOutputFile: ToOutputFile(); break;
      case Mode::kInPlace: InPlace(); break;
      case Mode::kCheck: Check(); break;
    }
    return std::move(result_);
  }

 private:
  void Error(const std::string& text) {
    result_.messages.push_back({Level::kError, name_ + ": " + text});
    result_.status = kStatusError;
  }

  std::optional<TempFile> Temp(const std::string& folder = {}) {
    std::string error;
    auto temp = TempFile::Create(folder, error);
    if (!temp) Error("cannot create a temporary file in " + (folder.empty() ? TempDirectory() : folder) + ": " + error);
    return temp;
  }

  // A regular file to read twice (the engine rewinds its input): standard
  // input and pipes are copied into a temporary file first.
  bool PrepareInput() {
    if (job_.input.standardInput) {
      if (settings_.mode == Mode::kInPlace) {
        Error("standard input cannot be formatted in place");
        return false;
      }
      return ReadIntoTemp(stdin, "cannot read standard input: ");
    }
    const std::string& path = job_.input.path;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) {
      Error("cannot read the file: " + ErrnoText(errno));
      return false;
    }
    if (S_ISDIR(st.st_mode)) {
      Error("is a directory (--recursive formats the files under it)");
      return false;
    }
    inputMode_ = st.st_mode & 07777;
    if (S_ISREG(st.st_mode)) {
      inputPath_ = path;
      return true;
    }
    if (settings_.mode == Mode::kInPlace) {
      Error("not a regular file: it cannot be formatted in place");
      return false;
    }
    FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
      Error("cannot read the file: " + ErrnoText(errno));
      return false;
    }
    const bool copied = ReadIntoTemp(in, "cannot read the file: ");
    std::fclose(in);
    return copied;
  }

  // The input becomes a temporary file holding the rest of in.
  bool ReadIntoTemp(FILE* in, const std::string& failure) {
    auto temp = Temp();
    if (!temp) return false;
    if (!CopyFile(in, temp->path())) {
      Error(failure + ErrnoText(errno));
      return false;
    }
    inputPath_ = temp->path();
    result_.temps.push_back(std::move(*temp));
    return true;
  }

  // This thread's engine, fresh, under the job's options: a run that failed
  // to open its files leaves a preset column behind.
  void PrepareEngine() {
    ResetEngine();
    formatOptions = job_.options;
    if (settings_.column) engineState.column = *settings_.column;
  }

  int Format(const std::string& input, const std::string& output) {
    PrepareEngine();
    return FormatFile(input.c_str(), output.c_str());
  }

  void ToStandardOutput() {
    auto out = Temp();
    if (!out) return;
    int r = Format(inputPath_, out->path());
    if (r == kFormatDone) {
      result_.emitPath = out->path();
    } else if (r == kNoSqlFound) {
      result_.emitPath = inputPath_;  // comes through unchanged
    } else {
      Error(FailureText(r, inputPath_, out->path()));
      // An editor filter replaces its text with what it gets: give it back.
      if (job_.input.standardInput) result_.emitPath = inputPath_;
    }
    result_.temps.push_back(std::move(*out));
  }

  void Check() {
    auto out = Temp();
    if (!out) return;
    int r = Format(inputPath_, out->path());
    if (r == kFormatDone) {
      if (!SameBytes(inputPath_, out->path())) {
        result_.messages.push_back({Level::kNotice, name_});
        result_.status = kStatusChanged;
      }
    } else if (r != kNoSqlFound) {
      Error(FailureText(r, inputPath_, out->path()));
    }
  }

  // The output is written whole or not at all: into a temporary file beside
  // it, then renamed over it (which also makes -o onto the input safe).
  // Devices and pipes (/dev/null, /dev/stdout) are written directly.
  void ToOutputFile() {
    const std::string& target = settings_.outputPath;
    struct stat st;
    const bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
      Error("cannot write " + target + ": Is a directory");
      return;
    }
    if (exists && !S_ISREG(st.st_mode)) {
      int r = Format(inputPath_, target);
      if (r == kNoSqlFound) {
        if (!CopyFile(inputPath_, target)) Error("cannot write " + target + ": " + ErrnoText(errno));
      } else if (r != kFormatDone) {
        Error(FailureText(r, inputPath_, target));
      }
      return;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) {
      Error("cannot write " + target + ": " + ErrnoText(errno));
      return;
    }
    // Through a symbolic link, the file it names is replaced, not the link.
    std::error_code ec;
    fs::path real = exists ? fs::canonical(target, ec) : fs::path(target);
    if (ec) real = target;
    const std::string folder = real.has_parent_path() ? real.parent_path().string() : std::string(".");
    std::string error;
    auto out = TempFile::Create(folder, error);
    if (!out) {
      Error("cannot write " + target + ": " + error);
      return;
    }
    int r = Format(inputPath_, out->path());
    if (r == kNoSqlFound) {
      if (!CopyFile(inputPath_, out->path())) {
        Error("cannot write " + target + ": " + ErrnoText(errno));
        return;
      }
    } else if (r != kFormatDone) {
      Error(FailureText(r, inputPath_, target));
      return;
    }
    ::chmod(out->path().c_str(), exists ? (st.st_mode & 07777) : kNewFileMode);
    if (std::rename(out->path().c_str(), real.c_str()) != 0) {
      Error("cannot write " + target + ": " + ErrnoText(errno));
      return;
    }
    out->Release();
  }

  // BackupAndFormat, with the previous backup kept aside until the file is
  // formatted: a failed or interrupted run leaves the file and its old backup
  // as they were.
  void InPlace() {
    std::error_code ec;
    const std::string path = InPlaceTarget(job_.input.path, ec);
    if (ec || path.empty()) {
      Error("cannot resolve the link: " + ec.message());
      return;
    }
    const std::string backup = BackupName(path);
    if (backup == path) {
      Error("the file is named like a backup; not formatted");
      return;
    }
    std::optional<TempFile> oldBackup;
    struct stat st;
    if (::lstat(backup.c_str(), &st) == 0) {
      std::string folder = fs::path(backup).parent_path().string();
      oldBackup = Temp(folder.empty() ? "." : folder);
      if (!oldBackup) return;
      if (!oldBackup->TakeOver(backup)) {
        Error("cannot move the old backup " + backup + " aside: " + ErrnoText(errno));
        return;
      }
    }
    auto restoreOldBackup = [&] {
      if (oldBackup && std::rename(oldBackup->path().c_str(), backup.c_str()) == 0) oldBackup->Release();
    };

    PrepareEngine();
    int r, moveError;
    bool textInBackup;
    {
      // Interrupted while the file is at its backup name, it goes back first.
      MoveBackOnInterrupt fileBack(backup, path);
      r = BackupAndFormat(path);
      moveError = errno;
      // Formatted, or not put back: the backup name holds the file's previous
      // text, which the old backup must not replace, on an interrupt neither.
      textInBackup = r != kBackupMoveFailed && ::lstat(backup.c_str(), &st) == 0;
      if (textInBackup) oldBackup.reset();
    }
    if (r == kFormatDone) {
      ::chmod(path.c_str(), inputMode_);
      if (settings_.noBackup) std::remove(backup.c_str());
      return;
    }
    if (textInBackup) {
      Error(FailureText(r, backup, path) + "; its text is in " + backup);
      return;
    }
    restoreOldBackup();
    if (r == kBackupMoveFailed) {
      Error("cannot move the file to its backup name " + backup + ": " + ErrnoText(moveError) +
            "; not formatted");
      return;
    }
    if (r != kNoSqlFound) Error(FailureText(r, path, path) + "; the file is unchanged");
  }

  const Job& job_;
  const JobSettings& settings_;
  std::string name_;
  StatusSink previousSink_;
  JobResult result_;
  std::string inputPath_;
  mode_t inputMode_ = 0644;
};

}  // namespace

Level StatusLevel(const std::string& text) {
  static const char* const kClassification[] = {
      "Treat the text as embedded SQL", "Treat the text as pure SQL", "No SQL statements found"};
  for (const char* c : kClassification)
    if (text == c) return Level::kVerbose;
  // The scanner's own failures: the run could not go on.
  static const char* const kFailures[] = {"input buffer overflow", "input in flex scanner failed",
                                          "fatal flex scanner internal error"};
  for (const char* f : kFailures)
    if (text.rfind(f, 0) == 0) return Level::kError;
  return Level::kNotice;
}

JobResult FormatJob(const Job& job, const JobSettings& settings) {
  return Runner(job, settings).Run();
}

// Through a symbolic link, the file it names is formatted (and backed up
// beside it); the link stays a link.
std::string InPlaceTarget(const std::string& path, std::error_code& ec) {
  return fs::is_symlink(path, ec) ? fs::canonical(path, ec).string() : path;
}

bool CopyStream(FILE* in, FILE* out) {
  char block[1 << 16];
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, in)) > 0)
    if (std::fwrite(block, 1, n, out) != n) return false;
  return !std::ferror(in);
}

}  // namespace vorn::cli
