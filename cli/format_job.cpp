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
#include "batch/file_streams.h"
#include "cli/backup_names.h"
#include "cli/unified_diff.h"
#include "fileio/copy_read.h"
#include "fileio/disk.h"
#include "fileio/write_whole.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

std::string ErrnoText(int error) { return std::strerror(error); }

// Why a run gave result, in words.
std::string FailureText(int result) {
  switch (result) {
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

// Inputs up to this size are formatted in memory for standard output, as
// long as the run's MemoryBudget has room for the text of those that wait.
constexpr off_t kInMemoryBytes = 8 << 20;

class Runner {
 public:
  Runner(const Job& job, const JobSettings& settings, bool direct, MemoryBudget* budget)
      : job_(job), settings_(settings), direct_(direct), budget_(budget) {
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
  // copied into a temporary file first. Standard input is formatted in
  // memory, so that it needs no temporary file and can be given back
  // whatever happens.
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

  // Runs the engine over the job's input into output: standard input from
  // memory, a file through its descriptor. The result code; a failed read
  // or write leaves its reason in ioError_.
  int FormatInto(FormatOutput& output) {
    if (standardInput_) {
      FormattedText formatted = vorn::FormatText(Request(), *standardInput_);
      if (formatted.code != kNoSqlFound && !output.Write(formatted.text.data(), formatted.text.size())) {
        ioError_ = errno;
        return kOutputWriteFailed;
      }
      return formatted.code;
    }
    const int in = fileio::CurrentDisk().Open(inputPath_.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (in < 0) {
      ioError_ = errno;
      return kInputNotOpened;
    }
    DescriptorInput input(in);
    const int r = vorn::Format(Request(), input, output).code;
    fileio::CurrentDisk().Close(in);
    if (r == kScannerReadFailed) ioError_ = input.error();
    return r;
  }
  int FormatInto(DescriptorOutput& output) {
    const int r = FormatInto(static_cast<FormatOutput&>(output));
    if (r == kOutputWriteFailed && output.error()) ioError_ = output.error();
    return r;
  }

  // Why a run gave r, in words, with the system's reason where there is one.
  std::string Failure(int r, const std::string& output) {
    if (r == kInputNotOpened || r == kScannerReadFailed) return "cannot read the file: " + ErrnoText(ioError_);
    if (r == kOutputWriteFailed && ioError_) return "cannot write " + output + ": " + ErrnoText(ioError_);
    return FailureText(r);
  }

  // The input as it is (text without SQL comes through unchanged).
  bool InputText(std::string& text) {
    if (standardInput_) {
      text = *standardInput_;
      return true;
    }
    if (fileio::ReadFile(inputPath_, text)) return true;
    Error("cannot read the file: " + ErrnoText(errno));
    return false;
  }

  bool Small() const {
    struct stat st;
    return standardInput_ || (::stat(inputPath_.c_str(), &st) == 0 && st.st_size <= kInMemoryBytes);
  }
  // Small, and room in memory for its text until its turn: about twice the
  // input (the layout adds blanks and line breaks).
  bool SmallAndRoomToWait() {
    if (standardInput_) return true;
    struct stat st;
    if (::stat(inputPath_.c_str(), &st) != 0 || st.st_size > kInMemoryBytes) return false;
    if (direct_ || !budget_) return true;
    const int64_t bytes = 2 * int64_t(st.st_size);
    if (!budget_->Take(bytes)) return false;
    result_.heldBytes = bytes;
    return true;
  }

  // Standard output. A small input is formatted in memory and its text
  // written whole, or nothing of it when formatting fails. A large one whose
  // turn it is (everything before it written) streams straight into
  // standard output; one formatted ahead of its turn goes into a temporary
  // file first.
  void ToStandardOutput() {
    if (SmallAndRoomToWait()) {
      FormatInMemory();
    } else if (direct_) {
      StreamToStandardOutput();
    } else {
      FormatAhead();
    }
  }

  void FormatInMemory() {
    std::string text;
    StringOutput output(text);
    const int r = FormatInto(output);
    if (r == kFormatDone) {
      result_.emitText = std::move(text);
    } else if (r == kNoSqlFound) {
      if (InputText(text)) result_.emitText = std::move(text);
    } else {
      Error(Failure(r, "the formatted text"));
      GiveBackStandardInput();
    }
  }

  void StreamToStandardOutput() {
    if (std::fflush(stdout) != 0) {
      result_.standardOutputError = errno;
      return;
    }
    DescriptorOutput output(STDOUT_FILENO);
    const int r = FormatInto(output);
    if (r == kNoSqlFound) {
      const int from = fileio::CurrentDisk().Open(inputPath_.c_str(), O_RDONLY | O_CLOEXEC, 0);
      if (from < 0) {
        Error("cannot read the file: " + ErrnoText(errno));
      } else {
        if (!fileio::CopyAll(from, STDOUT_FILENO)) result_.standardOutputError = errno;
        fileio::CurrentDisk().Close(from);
      }
    } else if (r == kOutputWriteFailed) {
      result_.standardOutputError = output.error();
    } else if (r != kFormatDone) {
      Error(Failure(r, "standard output") + "; standard output may hold part of the formatted text");
    }
  }

  void FormatAhead() {
    auto out = Temp();
    if (!out) return;
    DescriptorOutput output(out->fd());
    const int r = FormatInto(output);
    if (r == kFormatDone) {
      result_.emitPath = out->path();
    } else if (r == kNoSqlFound) {
      result_.emitPath = inputPath_;  // comes through unchanged
    } else {
      Error(Failure(r, out->path()));
    }
    result_.temps.push_back(std::move(*out));
  }

  void Check() {
    const int r = Small() ? CheckInMemory() : CheckThroughTemporaryFile();
    if (r != kFormatDone && r != kNoSqlFound && r != kReported) Error(Failure(r, "the formatted text"));
  }
  int CheckInMemory() {
    std::string formatted, text;
    StringOutput output(formatted);
    const int r = FormatInto(output);
    if (r == kFormatDone) {
      if (!InputText(text)) return kReported;
      if (formatted != text) Changed(name_ + "\n");
    }
    return r;
  }
  int CheckThroughTemporaryFile() {
    auto out = Temp();
    if (!out) return kReported;
    DescriptorOutput output(out->fd());
    const int r = FormatInto(output);
    if (r == kFormatDone && !fileio::SameContents(inputPath_, out->path())) Changed(name_ + "\n");
    return r;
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

  // Formats text into out in memory, as if it began at column when one is
  // given; the engine's result.
  int FormatText(const std::string& text, std::optional<int32_t> column, LineEnds ends,
                 std::string& out) {
    FormatRequest request = Request();
    if (column) {
      request.startColumn = *column;
      request.options.startIndent = *column;
    }
    request.lineEnds = ends;
    FormattedText formatted = vorn::FormatText(request, text);
    if (formatted.code == kFormatDone) out = std::move(formatted.text);
    return formatted.code;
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
      if (result_.status != kStatusError) Error(FailureText(r));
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
      const int to = fileio::CurrentDisk().Open(target.c_str(), O_WRONLY | O_CLOEXEC, 0);
      if (to < 0) {
        Error("cannot write " + target + ": " + ErrnoText(errno));
        return;
      }
      DescriptorOutput output(to);
      const int r = FormatInto(output);
      if (r == kNoSqlFound) {
        if (!CopyInputTo(to)) Error("cannot write " + target + ": " + ErrnoText(errno));
      } else if (r != kFormatDone) {
        Error(Failure(r, target));
      }
      fileio::CurrentDisk().Close(to);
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
    DescriptorOutput output(out->fd(), /*writeback=*/true);
    const int r = FormatInto(output);
    if (r == kNoSqlFound) {
      if (!CopyInputTo(out->fd())) {
        Error("cannot write " + target + ": " + ErrnoText(errno));
        return;
      }
    } else if (r != kFormatDone) {
      Error(Failure(r, target));
      return;
    }
    if (out->Commit(&error) != fileio::CommitResult::kDone)
      Error("cannot write " + target + ": " + error + "; it is unchanged");
  }

  // The input, unchanged, into the open file to.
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
      case kInputNotOpened:
      case kScannerReadFailed:
        Error("cannot read the file: " + error + "; the file is unchanged");
        return;
      default:
        Error(FailureText(r) + "; the file is unchanged");
    }
  }

  // A result for a failure that has been reported.
  static constexpr int kReported = 1;

  const Job& job_;
  const JobSettings& settings_;
  const bool direct_;
  MemoryBudget* budget_;
  int ioError_ = 0;  // errno of a failed read or write of the last run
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

JobResult FormatJob(const Job& job, const JobSettings& settings, bool itsTurn, MemoryBudget* budget) {
  return Runner(job, settings, itsTurn, budget).Run();
}

// Through a symbolic link, the file it names is formatted (and backed up
// beside it); the link stays a link.
std::string InPlaceTarget(const std::string& path, std::error_code& ec) {
  return fs::is_symlink(path, ec) ? fs::canonical(path, ec).string() : path;
}

}  // namespace vorn::cli
