// The formatting engine's whole public interface: the options record, the
// entry points and the status texts.
//
//   vorn::FormatRequest request;  // the built-in options, column 0
//   vorn::FormattedText out = vorn::FormatText(request, "select a from t;");
//   if (out.code == vorn::kFormatDone) std::fputs(out.text.c_str(), stdout);
//
// A run takes a request (options, start column, line-end mode), reads an
// input and writes an output, and returns a result (the result code, the
// status messages, the startIndent it leaves). Everything a run keeps lives
// in one object made for that run: nothing of one run reaches the next,
// whatever its result. Runs on different threads are independent.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// Twelve signed 32-bit fields, in this order; default construction gives the
// built-in defaults.
struct FormatOptions {
  int32_t alignment = 0;           // 0 Left, 1 Center, 2 Right
  int32_t wrapLines = 1;           // flag
  int32_t wrapLength = 80;         // columns
  int32_t multiItem = 1;           // flag
  int32_t newLineOnSelect = 0;     // flag
  int32_t newLineAfterSelect = 0;  // flag
  int32_t interval = 4;            // columns between keyword field and items
  int32_t andOrPosition = 0;       // 0 Beginning, 1 End of line, 2 Anywhere
  int32_t startIndent = 0;         // columns
  int32_t keywordCase = 0;         // 0 Upper, 1 No Change, 2 Lower
  int32_t tabWidth = 8;            // columns a tab counts for
  int32_t matchParenthesis = 1;    // flag

  friend bool operator==(const FormatOptions&, const FormatOptions&) = default;
};

// The options of the application (one record per thread): what the profile
// loads and the options dialog edits, and what FormatFile(path, path) reads.
extern constinit thread_local FormatOptions formatOptions;

// Result codes.
inline constexpr int kFormatDone = 0;
inline constexpr int kInputNotOpened = -1;
inline constexpr int kOutputNotOpened = -2;
inline constexpr int kNoSqlFound = -999;
// The scanner cannot go on: one match would need more than 16,383 bytes.
inline constexpr int kScannerOverflow = -3;
// A block read of the input failed.
inline constexpr int kScannerReadFailed = -4;
// Inconsistent scanner tables or no memory for the buffer.
inline constexpr int kScannerInternalError = -5;
// Writing the output failed (a full disk, say): the output is incomplete.
inline constexpr int kOutputWriteFailed = -6;

// The engine's status messages, by kind. Each has one fixed text; the text
// of kUnbalancedNearToken is followed by the token.
enum class StatusKind : uint8_t {
  kEmbeddedSql,            // the classification pass met EXEC SQL
  kPureSql,                // the classification pass met a statement keyword
  kNoSqlFound,             // neither: the run ends with kNoSqlFound
  kUnbalancedParenthesis,  // a statement ends inside a parenthesis
  kUnbalancedNearToken,    // a line starts where no indentation column is set
  kBufferOverflow,         // kScannerOverflow
  kReadFailed,             // kScannerReadFailed
  kOutOfMemory,            // kScannerInternalError: no memory for the buffer
  kEndOfBufferMissed,      // kScannerInternalError: inconsistent tables
  kNoActionFound,          // kScannerInternalError: inconsistent tables
};

// The fixed text of a kind, exactly as shown ("Treat the text as pure SQL\n").
std::string_view StatusText(StatusKind kind);

struct StatusMessage {
  StatusKind kind;
  std::string text;  // StatusText(kind), and for kUnbalancedNearToken the token
  friend bool operator==(const StatusMessage&, const StatusMessage&) = default;
};

// Where a run reads its text from. The run reads its input twice (the
// classification pass, then the formatting pass), so it must rewind.
class ScanInput {
 public:
  virtual ~ScanInput() = default;
  // One block read of at most max bytes; 0 at the end of the input or on error.
  virtual size_t Read(char* dst, size_t max) = 0;
  // The input's error mark: set when a read failed.
  virtual bool Failed() const = 0;
  // Back to the first byte, end-of-file and error marks cleared.
  virtual void Rewind() = 0;
  // About how many bytes a read from the first byte yields; -1 when unknown.
  virtual int64_t SizeHint() const { return -1; }
};

// An input over text in memory, which must outlive it.
class StringInput final : public ScanInput {
 public:
  explicit StringInput(std::string_view text) : text_(text) {}
  size_t Read(char* dst, size_t max) override {
    const size_t n = std::min(max, text_.size() - position_);
    text_.copy(dst, n, position_);
    position_ += n;
    return n;
  }
  bool Failed() const override { return false; }
  void Rewind() override { position_ = 0; }
  int64_t SizeHint() const override { return static_cast<int64_t>(text_.size()); }

 private:
  std::string_view text_;
  size_t position_ = 0;
};

// Where a run writes the formatted text, in blocks.
class FormatOutput {
 public:
  virtual ~FormatOutput() = default;
  // Writes all of data; false when it could not.
  virtual bool Write(const char* data, size_t length) = 0;
};

// An output that appends to a string.
class StringOutput final : public FormatOutput {
 public:
  explicit StringOutput(std::string& text) : text_(text) {}
  bool Write(const char* data, size_t length) override {
    text_.append(data, length);
    return true;
  }

 private:
  std::string& text_;
};

// How a run picks the output's line ends. By default from the input's first
// line break: CR LF there means CR LF is read as LF and every LF is written
// as CR LF; otherwise bytes pass unchanged. A caller whose text has a
// convention of its own (an editor formatting a selection without a line
// break in a CR LF document) names it.
enum class LineEnds { kFromInput, kLf, kCrLf };

using StatusObserver = std::function<void(const StatusMessage& message)>;

struct FormatRequest {
  FormatOptions options;
  // The column at which the first character of the output is taken to stand
  // (a selection that begins inside a line; its caller sets
  // options.startIndent to the same column).
  int32_t startColumn = 0;
  LineEnds lineEnds = LineEnds::kFromInput;
  // Called with each status message as the run reports it; when set, the
  // messages are not kept in the result (a long input may report many). It
  // must not start another run on the same thread: the run is still going.
  StatusObserver onStatus;
};

struct FormatResult {
  int code = kFormatDone;
  // The status messages in the order reported (none when onStatus was set).
  std::vector<StatusMessage> messages;
  // options.startIndent as the run left it: a run that meets EXEC SQL in host
  // text sets it to the column of that phrase.
  int32_t startIndent = 0;
};

struct FormattedText : FormatResult {
  std::string text;  // the output as written: whole only when code is kFormatDone
};

// Formats input into output.
FormatResult Format(const FormatRequest& request, ScanInput& input, FormatOutput& output);

// Formats text in memory.
FormattedText FormatText(const FormatRequest& request, std::string_view text);

// Formats the file at inputPath into the file at outputPath (emptied first):
// kInputNotOpened when the input cannot be opened or read twice (a directory,
// a pipe), and then nothing is created; kOutputNotOpened when the output
// cannot be opened.
FormatResult FormatFile(const FormatRequest& request, const char* inputPath,
                        const char* outputPath);

// The same under formatOptions, with column 0 and the line ends taken from the
// input: each status message goes to ShowStatus as it is reported, and the
// startIndent the run leaves is written back to formatOptions. Returns the
// result code.
int FormatFile(const char* inputPath, const char* outputPath);

// One line of status text, shown unchanged (a trailing line feed included).
// The front end installs the sink; with none installed nothing happens.
using StatusSink = std::function<void(const char* text)>;
void ShowStatus(const char* text);
// ShowStatus of the message's text: an onStatus for runs whose messages go to
// the status line as they come.
void ShowStatusMessage(const StatusMessage& message);
// Installs the sink for the calling thread and returns the previous one.
StatusSink SetStatusSink(StatusSink sink);

}  // namespace vorn
