#include <sys/stat.h>

#include <cstdio>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/output_sink.h"
#include "engine/rule_actions.h"
#include "engine/scanner.h"

namespace vorn {

thread_local LineEnds lineEnds = LineEnds::kFromInput;

namespace {

// Whether the input's first line break is CR LF; the stream is rewound.
bool FirstLineBreakIsCrLf(FILE* file) {
  char block[8192];
  char previous = '\0';
  bool crlf = false;
  for (;;) {
    size_t n = std::fread(block, 1, sizeof block, file);
    if (n == 0) break;
    bool found = false;
    for (size_t i = 0; i < n; ++i) {
      if (block[i] == '\n') {
        crlf = (i > 0 ? block[i - 1] : previous) == '\r';
        found = true;
        break;
      }
    }
    if (found) break;
    previous = block[n - 1];
  }
  std::rewind(file);
  return crlf;
}

// The run reads its input twice (classification, then formatting), so the
// input must be rewindable: no directory, no pipe.
bool CanBeReadTwice(FILE* file) {
  struct stat st;
  return fstat(fileno(file), &st) == 0 && !S_ISDIR(st.st_mode) &&
         std::fseek(file, 0, SEEK_SET) == 0;
}

// Whether the input opens with a UTF-8 byte-order mark; the stream is left
// after the mark, or at the start when there is none.
bool SkipByteOrderMark(FILE* file) {
  unsigned char head[3];
  if (std::fread(head, 1, 3, file) == 3 && head[0] == 0xEF && head[1] == 0xBB &&
      head[2] == 0xBF) {
    return true;
  }
  std::rewind(file);
  return false;
}

}  // namespace

int FormatFile(const char* inputPath, const char* outputPath) {
  FILE* input = std::fopen(inputPath, "rb");
  if (!input) return kInputNotOpened;
  if (!CanBeReadTwice(input)) {
    std::fclose(input);
    return kInputNotOpened;
  }
  FILE* output = std::fopen(outputPath, "wb");
  if (!output) {
    std::fclose(input);
    return kOutputNotOpened;
  }

  // Line ends: a CR LF input is read as LF and every LF written as CR LF;
  // any other input passes byte for byte.
  const bool crlf = lineEnds == LineEnds::kFromInput ? FirstLineBreakIsCrLf(input)
                                                     : lineEnds == LineEnds::kCrLf;
  // The mark is no text: the scanner never sees it, and it is copied to the
  // output when the formatting pass starts.
  engineState.byteOrderMark = SkipByteOrderMark(input);
  int result;
  {
    FileScanInput scanInput(input, crlf, engineState.byteOrderMark ? 3 : 0);
    OutputSink sink(output, crlf);
    engineState.outputFile = &sink;
    scan::RestartScanner(&scanInput);  // nothing held over from an earlier run
    scan::SetStartCondition(DETECT);
    result = scan::RunScanner({RuleAction}, kSilentRules, kJoinedRules);
    if (!sink.Flush() && result == kFormatDone) result = kOutputWriteFailed;
    engineState.outputFile = nullptr;
    scan::scanInput = nullptr;
  }
  std::fclose(input);
  if (std::fclose(output) != 0 && result == kFormatDone) result = kOutputWriteFailed;
  ResetEngine();
  return result;
}

}  // namespace vorn
