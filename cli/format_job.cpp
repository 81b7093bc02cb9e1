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
#include "cli/backup_names.h"
#include "cli/unified_diff.h"
#include "fileio/copy_read.h"
#include "fileio/disk.h"
#include "fileio/write_whole.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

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
      return "not formatted: the scanner looks at most 16,383 bytes ahead, and one match here needs "
             "more (an unclosed comment or quote, a very long word, or a long run of blanks after a "
             "name)";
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

// Inputs up to this size are formatted in memory for standard output.
constexpr off_t kInMemoryBytes = 8 << 20;

class Runner {
 public:
  Runner(const Job& job, const JobSettings& settings, bool direct)
      : job_(job), settings_(settings), direct_(direct) {
    name_ = job.input.Name();
  }

  JobResult Run() {
    if (!PrepareInput()) return std::move(result_);
    if (settings_.lines || settings_.mode == Mode::kDiff) {
      BesideItsFormattedText();
      return std::move(result_);
    }
    switch (settings_.mode) {
      case Mode::kStandardOutput: ToStandardOutput(); break;
      case Mode::kOutputFile: ToOutputFile(); break;
      case Mode::kInPlace: InPlace(); break;
      case Mode::kCheck: Check(); break;
      case Mode::kDiff: break;  // in memory
    }
    return std::move(result_);
  }

 private:
  void Error(const std::string& text) {
    result_.messages.push_back({Level::kError, name_ + ": " + text});
    result_.status = kStatusError;
  }

  std::optional<fileio::TempFile> Temp() {
    std::string error;
    auto temp = fileio::TempFile::Create({}, &error);
    if (!temp) Error("cannot create a temporary file in " + fileio::TempFolder() + ": " + error);
    return temp;
  }

  // A regular file to read twice (the engine rewinds its input): pipes are
  // copied into a temporary file first. Standard input is kept in memory as
  // well, so that it can be given back whatever happens to the folder of
  // temporary files.
  bool PrepareInput() {
    if (job_.input.standardInput) {
      if (settings_.mode == Mode::kInPlace) {
        Error("standard input cannot be formatted in place");
        return false;
      }
      std::string text;
      if (!fileio::ReadAll(STDIN_FILENO, text)) {
        Error("cannot read standard input: " + ErrnoText(errno));
        return false;
      }
      standardInput_ = std::move(text);
      auto temp = Temp();
      if (!temp) {
        GiveBackStandardInput();
        return false;
      }
      if (!fileio::WriteAll(temp->fd(), *standardInput_)) {
        Error("cannot write a temporary file in " + fileio::TempFolder() + ": " + ErrnoText(errno));
        GiveBackStandardInput();
        return false;
      }
      inputPath_ = temp->path();
      result_.temps.push_back(std::move(*temp));
      return true;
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
    if (S_ISREG(st.st_mode)) {
      inputPath_ = path;
      return true;
    }
    if (settings_.mode == Mode::kInPlace) {
      Error("not a regular file: it cannot be formatted in place");
      return false;
    }
    int in = fileio::CurrentDisk().Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (in < 0) {
      Error("cannot read the file: " + ErrnoText(errno));
      return false;
    }
    auto temp = Temp();
    const bool copied = temp && fileio::CopyAll(in, temp->fd());
    if (temp && !copied) Error("cannot read the file: " + ErrnoText(errno));
    fileio::CurrentDisk().Close(in);
    if (!copied) return false;
    inputPath_ = temp->path();
    result_.temps.push_back(std::move(*temp));
    return true;
  }

  // An editor filter replaces its text with what it gets: standard input
  // goes back to standard output when it cannot be formatted.
  void GiveBackStandardInput() {
    if (settings_.mode == Mode::kStandardOutput && standardInput_) result_.emitText = *standardInput_;
  }

  // A run under the job's options from its start column, its status
  // messages reported as this file's.
  FormatRequest Request() {
    FormatRequest request;
    request.options = job_.options;
    if (settings_.column) request.startColumn = *settings_.column;
    request.onStatus = [this](const StatusMessage& message) {
      std::string line = message.text;
      if (!line.empty() && line.back() == '\n') line.pop_back();
      if (message.kind == StatusKind::kEmbeddedSql) embedded_ = true;
      result_.messages.push_back({StatusLevel(message.kind), name_ + ": " + line});
    };
    return request;
  }

  int Format(const std::string& input, const std::string& output) {
    return FormatFile(Request(), input.c_str(), output.c_str()).code;
  }

  // Standard output. A small input is formatted in memory and its text
  // written whole, or nothing of it when formatting fails. A large one whose
  // turn it is (everything before it written) streams straight into
  // standard output; one formatted ahead of its turn goes into a temporary
  // file first.
  void ToStandardOutput() {
    struct stat st;
    const bool small = standardInput_ || (::stat(inputPath_.c_str(), &st) == 0 && st.st_size <= kInMemoryBytes);
    if (small ? FormatInMemory() : direct_ && StreamToStandardOutput()) return;
    auto out = Temp();
    if (!out) {
      GiveBackStandardInput();
      return;
    }
    int r = Format(inputPath_, fileio::ReopenName(out->fd(), out->path()));
    if (r == kFormatDone) {
      result_.emitPath = out->path();
    } else if (r == kNoSqlFound) {
      result_.emitPath = inputPath_;  // comes through unchanged
    } else {
      Error(FailureText(r, inputPath_, out->path()));
      GiveBackStandardInput();
    }
    result_.temps.push_back(std::move(*out));
  }

  // The formatted text into a file in memory, then into emitText; false
  // when no such file can be made (nothing is done then).
  bool FormatInMemory() {
    const int fd = fileio::CurrentDisk().MakeMemoryFile("vorn-format");
    if (fd < 0) return false;
    const int r = Format(inputPath_, fileio::ReopenName(fd, "/dev/fd/" + std::to_string(fd)));
    std::string text;
    if (r == kFormatDone) {
      if (fileio::ReadAll(fd, text)) {
        result_.emitText = std::move(text);
      } else {
        Error("cannot read the formatted text back: " + ErrnoText(errno));
      }
    } else if (r == kNoSqlFound) {
      if (standardInput_) {
        result_.emitText = *standardInput_;
      } else if (fileio::ReadFile(inputPath_, text)) {
        result_.emitText = std::move(text);
      } else {
        Error("cannot read the file: " + ErrnoText(errno));
      }
    } else {
      Error(FailureText(r, inputPath_, "the formatted text"));
      GiveBackStandardInput();
    }
    fileio::CurrentDisk().Close(fd);
    return true;
  }

  // Straight into standard output, where it can be opened again without
  // emptying what is there (a pipe, a terminal, a device); false when it
  // cannot (nothing is done then).
  bool StreamToStandardOutput() {
    struct stat st;
    if (::fstat(STDOUT_FILENO, &st) != 0 || S_ISREG(st.st_mode) || S_ISSOCK(st.st_mode)) return false;
    const std::string out = fileio::ReopenName(STDOUT_FILENO, {});
    if (out.empty() || std::fflush(stdout) != 0) return false;
    const int r = Format(inputPath_, out);
    const int error = errno;
    if (r == kNoSqlFound) {
      const int from = fileio::CurrentDisk().Open(inputPath_.c_str(), O_RDONLY | O_CLOEXEC, 0);
      if (from < 0) {
        Error("cannot read the file: " + ErrnoText(errno));
      } else {
        if (!fileio::CopyAll(from, STDOUT_FILENO)) result_.standardOutputError = ErrnoText(errno);
        fileio::CurrentDisk().Close(from);
      }
    } else if (r == kOutputNotOpened) {
      return false;
    } else if (r == kOutputWriteFailed) {
      result_.standardOutputError = ErrnoText(error);
    } else if (r != kFormatDone) {
      Error(FailureText(r, inputPath_, "standard output") +
            "; standard output may hold part of the formatted text");
    }
    return true;
  }

  void Check() {
    auto out = Temp();
    if (!out) return;
    int r = Format(inputPath_, fileio::ReopenName(out->fd(), out->path()));
    if (r == kFormatDone) {
      if (!fileio::SameContents(inputPath_, out->path())) Changed(name_ + "\n");
    } else if (r != kNoSqlFound) {
      Error(FailureText(r, inputPath_, out->path()));
    }
  }

  // The file would change: its line of the list or its diff goes to
  // standard output.
  void Changed(std::string report) {
    result_.emitText = std::move(report);
    result_.status = kStatusChanged;
    if (embedded_)
      result_.messages.push_back(
          {Level::kNotice, name_ + ": embedded SQL is never left as it is: each pass adds a line "
                                   "after every embedded statement, so --check always lists it"});
  }

  // Formats text into out, as if it began at column when one is given;
  // FormatFile's result.
  int FormatText(const std::string& text, std::optional<int32_t> column, LineEnds ends,
                 std::string& out) {
    auto in = Temp();
    if (!in) return kInputNotOpened;
    auto formatted = Temp();
    if (!formatted) return kOutputNotOpened;
    if (!fileio::WriteAll(in->fd(), text)) {
      Error("cannot write a temporary file in " + fileio::TempFolder() + ": " + ErrnoText(errno));
      return kInputNotOpened;
    }
    FormatRequest request = Request();
    if (column) {
      request.startColumn = *column;
      request.options.startIndent = *column;
    }
    request.lineEnds = ends;
    const int r = FormatFile(request, in->path().c_str(), formatted->path().c_str()).code;
    if (r == kFormatDone && !fileio::ReadFile(formatted->path(), out)) return kScannerReadFailed;
    if (r != kFormatDone && r != kNoSqlFound) Error(FailureText(r, in->path(), formatted->path()));
    return r;
  }

  // --lines and --diff: the text and its formatted form side by side.
  void BesideItsFormattedText() {
    std::string text;
    if (standardInput_) {
      text = *standardInput_;
    } else if (!fileio::ReadFile(inputPath_, text)) {
      Error("cannot read the file: " + ErrnoText(errno));
      return;
    }
    std::string formatted;
    int r;
    if (settings_.lines) {
      const int64_t count = LineCount(text);
      if (settings_.lines->last > count) {
        Error("--lines " + std::to_string(settings_.lines->first) + ":" +
              std::to_string(settings_.lines->last) + ": the text has " + std::to_string(count) +
              (count == 1 ? " line" : " lines"));
        GiveBackStandardInput();
        return;
      }
      auto format = [this](const std::string& part, int32_t column, LineEnds ends, std::string& out) {
        return FormatText(part, column, ends, out);
      };
      r = FormatLines(text, *settings_.lines, format, formatted);
    } else {
      r = FormatText(text, std::nullopt, LineEnds::kFromInput, formatted);
    }
    if (r == kNoSqlFound) {
      formatted = text;
    } else if (r != kFormatDone) {
      if (result_.status != kStatusError) Error(FailureText(r, inputPath_, inputPath_));
      GiveBackStandardInput();
      return;
    }
    switch (settings_.mode) {
      case Mode::kStandardOutput: result_.emitText = std::move(formatted); break;
      case Mode::kCheck:
        if (formatted != text) Changed(name_ + "\n");
        break;
      case Mode::kDiff:
        if (formatted != text) Changed(UnifiedDiff(name_, text, formatted));
        break;
      case Mode::kOutputFile: {
        std::string error;
        if (!fileio::WriteWhole(settings_.outputPath, formatted, &error))
          Error("cannot write " + settings_.outputPath + ": " + error);
        break;
      }
      case Mode::kInPlace: break;  // refused with --lines
    }
  }

  // The output is written whole or not at all: formatted into a temporary
  // file beside it, then renamed over it (which also makes -o onto the input
  // safe). Devices and pipes (/dev/null, /dev/stdout) are written directly.
  void ToOutputFile() {
    const std::string& target = settings_.outputPath;
    struct stat st;
    const bool exists = fileio::CurrentDisk().Stat(target.c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode)) {
      Error("cannot write " + target + ": Is a directory");
      return;
    }
    if (exists && !S_ISREG(st.st_mode)) {
      int r = Format(inputPath_, target);
      if (r == kNoSqlFound) {
        if (!CopyInto(target)) Error("cannot write " + target + ": " + ErrnoText(errno));
      } else if (r != kFormatDone) {
        Error(FailureText(r, inputPath_, target));
      }
      return;
    }
    if (exists && ::access(target.c_str(), W_OK) != 0) {
      Error("cannot write " + target + ": " + ErrnoText(errno));
      return;
    }
    std::string error;
    auto out = fileio::Replacement::Begin(target, &error);
    if (!out) {
      Error("cannot write " + target + ": " + error);
      return;
    }
    int r = Format(inputPath_, fileio::ReopenName(out->fd(), out->path()));
    if (r == kNoSqlFound) {
      if (!CopyInto(*out)) {
        Error("cannot write " + target + ": " + ErrnoText(errno));
        return;
      }
    } else if (r != kFormatDone) {
      Error(FailureText(r, inputPath_, target));
      return;
    }
    if (out->Commit(&error) != fileio::CommitResult::kDone)
      Error("cannot write " + target + ": " + error + "; it is unchanged");
  }

  // The input, unchanged, into the file at path or the replacement.
  bool CopyInto(const std::string& path) {
    int to = fileio::CurrentDisk().Open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC, 0);
    if (to < 0) return false;
    bool ok = CopyInputTo(to);
    return fileio::CurrentDisk().Close(to) == 0 && ok;
  }
  bool CopyInto(const fileio::Replacement& out) { return CopyInputTo(out.fd()); }
  bool CopyInputTo(int to) {
    if (standardInput_) return fileio::WriteAll(to, *standardInput_);
    int from = fileio::CurrentDisk().Open(inputPath_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (from < 0) return false;
    bool ok = fileio::CopyAll(from, to);
    int saved = errno;
    fileio::CurrentDisk().Close(from);
    errno = saved;
    return ok;
  }

  // Formatted into a temporary file beside the file, which takes the file's
  // place only when the run succeeded, the previous text going to the
  // backup name in the same step: whatever fails, the file and its old
  // backup are as they were.
  void InPlace() {
    std::error_code ec;
    const std::string path = InPlaceTarget(job_.input.path, ec);
    if (ec || path.empty()) {
      Error("cannot resolve the link: " + ec.message());
      return;
    }
    const std::string backup = RunBackupName(path);
    if (backup == AbsoluteFileName(path)) {
      Error("the file is named like a backup; not formatted");
      return;
    }
    std::string error;
    const int r =
        FormatInPlace(Request(), path, settings_.noBackup ? std::string() : backup, &error);
    switch (r) {
      case kFormatDone:
      case kNoSqlFound:
        return;
      case kBackupMoveFailed:
        Error("cannot move the file to its backup name " + backup + ": " + error + "; not formatted");
        return;
      case kOutputNotOpened:
        Error("cannot create a temporary file beside it: " + error + "; the file is unchanged");
        return;
      case kOutputWriteFailed:
        Error("cannot write the formatted text: " + (error.empty() ? ErrnoText(errno) : error) +
              "; the file is unchanged");
        return;
      case kReplaceFailed:
        Error("cannot put the formatted text in its place: " + error + "; the file is unchanged");
        return;
      default:
        Error(FailureText(r, path, path) + "; the file is unchanged");
    }
  }

  const Job& job_;
  const JobSettings& settings_;
  const bool direct_;
  std::string name_;
  JobResult result_;
  std::string inputPath_;
  std::optional<std::string> standardInput_;  // the text of standard input
  bool embedded_ = false;  // the engine took the text for embedded SQL
};

}  // namespace

Level StatusLevel(StatusKind kind) {
  switch (kind) {
    case StatusKind::kEmbeddedSql:
    case StatusKind::kPureSql:
    case StatusKind::kNoSqlFound:
      return Level::kVerbose;
    case StatusKind::kUnbalancedParenthesis:
    case StatusKind::kUnbalancedNearToken:
      return Level::kWarning;
    case StatusKind::kBufferOverflow:  // the scanner's own failures: the run could not go on
    case StatusKind::kReadFailed:
    case StatusKind::kOutOfMemory:
    case StatusKind::kEndOfBufferMissed:
    case StatusKind::kNoActionFound:
      return Level::kError;
  }
  return Level::kWarning;
}

JobResult FormatJob(const Job& job, const JobSettings& settings, bool itsTurn) {
  return Runner(job, settings, itsTurn).Run();
}

// Through a symbolic link, the file it names is formatted (and backed up
// beside it); the link stays a link.
std::string InPlaceTarget(const std::string& path, std::error_code& ec) {
  return fs::is_symlink(path, ec) ? fs::canonical(path, ec).string() : path;
}

}  // namespace vorn::cli
