// The formatting engine's whole public interface: the options record, the entry
// point, the status routine and the state a caller may preset.
//
// The engine is procedural over global instances; every instance is
// thread_local, so each thread runs an engine of its own.
#pragma once

#include <cstdint>
#include <functional>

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

// The one options record the engine reads during a run (one per thread).
extern constinit thread_local FormatOptions formatOptions;

class OutputSink;

// Output bookkeeping and mode flags of the current run.
struct EngineState {
  int32_t column = 0;         // columns since the last line break; a tab counts tabWidth
  bool lastWasBlank = false;  // last character written was white space
  int32_t lineCount = 0;      // line breaks written in this run
  bool pureSql = false;       // formatting pure SQL (not embedded in host text)
  bool sqlSeen = false;       // the classification pass met an SQL keyword
  char lastChar = '\0';       // last character written; NUL before anything
  bool byteOrderMark = false;  // the input opens with EF BB BF, copied when formatting starts
  OutputSink* outputFile = nullptr;  // valid only during a run
};

extern constinit thread_local EngineState engineState;

// Results of FormatFile.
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
// Writing the output file failed (a full disk, say): the output is incomplete.
inline constexpr int kOutputWriteFailed = -6;

// How FormatFile picks the output's line ends. By default from the input's
// first line break: CR LF there means CR LF is read as LF and every LF is
// written as CR LF; otherwise bytes pass unchanged. A caller whose text has a
// convention of its own (an editor formatting a selection without a line
// break in a CR LF document) names it.
enum class LineEnds { kFromInput, kLf, kCrLf };
extern thread_local LineEnds lineEnds;

// Formats one input file into one output file under formatOptions.
// A caller may preset engineState.column and formatOptions.startIndent.
int FormatFile(const char* inputPath, const char* outputPath);

// Returns the engine state to its initial value; formatOptions is not touched.
void ResetEngine();

// One line of status text, shown unchanged (a trailing line feed included).
// The front end installs the sink; with none installed nothing happens.
using StatusSink = std::function<void(const char* text)>;
void ShowStatus(const char* text);
// Installs the sink for the calling thread and returns the previous one.
StatusSink SetStatusSink(StatusSink sink);

}  // namespace vorn
