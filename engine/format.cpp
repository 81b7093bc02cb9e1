// The entry points: one run of the engine over an input and an output.
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/engine_state.h"
#include "engine/output_sink.h"
#include "engine/rule_actions.h"
#include "engine/scanner.h"

namespace vorn {

constinit thread_local FormatOptions formatOptions;

namespace {

// What the start of the input tells: whether it opens with a UTF-8 byte-order
// mark, and whether its first line break is CR LF (looked for only when
// wanted). The input is rewound.
struct InputHead {
  bool byteOrderMark = false;
  bool crlf = false;
  bool readFailed = false;  // kept here: the rewind clears the input's mark
};

InputHead ReadHead(ScanInput& input, bool findLineBreak) {
  InputHead head;
  char block[8192];
  unsigned char first[3];
  size_t firstCount = 0;
  char previous = '\0';
  for (;;) {
    size_t n = input.Read(block, sizeof block);
    if (n == 0) {
      head.readFailed = input.Failed();
      break;
    }
    for (size_t i = 0; i < n && firstCount < 3; ++i)
      first[firstCount++] = static_cast<unsigned char>(block[i]);
    if (!findLineBreak) {
      if (firstCount == 3) break;
      continue;
    }
    bool found = false;
    for (size_t i = 0; i < n; ++i) {
      if (block[i] == '\n') {
        head.crlf = (i > 0 ? block[i - 1] : previous) == '\r';
        found = true;
        break;
      }
    }
    if (found && firstCount == 3) break;
    if (found) findLineBreak = false;
    previous = block[n - 1];
  }
  head.byteOrderMark =
      firstCount == 3 && first[0] == 0xEF && first[1] == 0xBB && first[2] == 0xBF;
  input.Rewind();
  return head;
}

// The classification pass's answer for a large input, found on several
// threads: pure SQL when no scan failed, no embedded statement was matched
// and an SQL keyword phrase was. Any other answer is left to the pass
// itself, which the run then makes (its actions only look until then); an
// embedded statement ends the look at once.
// Blanks and single characters are the matches that may be cut anywhere.
bool LooksLikePureSql(ScanInput& input) {
  RuleSet matched = 0;
  if (!scan::LookInParallel(input, DETECT, Rules({Rule::kDetectSpace, Rule::kDetectOther}),
                            Rules({Rule::kDetectExecSql}), matched)) {
    return false;
  }
  return !Contains(matched, Rule::kDetectExecSql) &&
         (Contains(matched, Rule::kDetectKeyword) || Contains(matched, Rule::kDetectInsertInto));
}

class FileOutput final : public FormatOutput {
 public:
  explicit FileOutput(FILE* file) : file_(file) {}
  bool Write(const char* data, size_t length) override {
    return std::fwrite(data, 1, length, file_) == length;
  }

 private:
  FILE* file_;
};

// The run reads its input twice (classification, then formatting), so the
// input must be rewindable: no directory, no pipe.
bool CanBeReadTwice(FILE* file) {
  struct stat st;
  return fstat(fileno(file), &st) == 0 && !S_ISDIR(st.st_mode) &&
         std::fseek(file, 0, SEEK_SET) == 0;
}

}  // namespace

FormatResult Format(const FormatRequest& request, ScanInput& input, FormatOutput& output) {
  FormatResult result;
  // Line ends: a CR LF input is read as LF and every LF written as CR LF;
  // any other input passes byte for byte.
  const InputHead head = ReadHead(input, request.lineEnds == LineEnds::kFromInput);
  const bool crlf =
      request.lineEnds == LineEnds::kFromInput ? head.crlf : request.lineEnds == LineEnds::kCrLf;
  {
    OutputSink sink(output, crlf);
    FormatRun run(request, sink, result);
    // The mark is no text: the scanner never sees it, and it is copied to
    // the output when the formatting pass starts.
    run.engineState.byteOrderMark = head.byteOrderMark;
    TextInput text(input, crlf, head.byteOrderMark ? 3 : 0);
    ScanInput& scanInput = crlf || head.byteOrderMark ? static_cast<ScanInput&>(text) : input;
    if (head.readFailed) {
      run.Report(StatusKind::kReadFailed);
      result.code = kScannerReadFailed;
      result.startIndent = run.options.startIndent;
      return result;
    }
    scan::RestartScanner(&scanInput);  // nothing held over from an earlier run
    if (LooksLikePureSql(scanInput)) {
      result.code = FormatPureSql(run);
    } else {
      scan::SetStartCondition(DETECT);
      result.code = scan::RunScanner(FormatActions(run), kSilentRules, kJoinedRules);
    }
    scan::scanInput = nullptr;
    if (!sink.Flush() && result.code == kFormatDone) result.code = kOutputWriteFailed;
    result.startIndent = run.options.startIndent;
  }
  return result;
}

FormattedText FormatText(const FormatRequest& request, std::string_view text) {
  FormattedText formatted;
  StringInput input(text);
  StringOutput output(formatted.text);
  static_cast<FormatResult&>(formatted) = Format(request, input, output);
  return formatted;
}

FormatResult FormatFile(const FormatRequest& request, const char* inputPath,
                        const char* outputPath) {
  FormatResult result;
  result.startIndent = request.options.startIndent;
  FILE* input = std::fopen(inputPath, "rb");
  if (!input || !CanBeReadTwice(input)) {
    if (input) std::fclose(input);
    result.code = kInputNotOpened;
    return result;
  }
  FILE* output = std::fopen(outputPath, "wb");
  if (!output) {
    std::fclose(input);
    result.code = kOutputNotOpened;
    return result;
  }
  FileInput in(input);
  FileOutput out(output);
  result = Format(request, in, out);
  std::fclose(input);
  if (std::fclose(output) != 0 && result.code == kFormatDone) result.code = kOutputWriteFailed;
  return result;
}

int FormatFile(const char* inputPath, const char* outputPath) {
  FormatRequest request;
  request.options = formatOptions;
  request.onStatus = ShowStatusMessage;
  const FormatResult result = FormatFile(request, inputPath, outputPath);
  formatOptions.startIndent = result.startIndent;
  return result.code;
}

}  // namespace vorn
