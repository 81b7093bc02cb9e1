// libFuzzer target over the engine: any bytes, the options and the preset
// column drawn from the first bytes (out-of-range values included). Every input
// must give a known result, keep its text (see engine_invariants.h) and give
// the same bytes when run again. Built with AddressSanitizer and
// UndefinedBehaviorSanitizer (scripts/fuzz).
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/scanner.h"
#include "tests/support/engine_invariants.h"

namespace {

using vorn::FormatOptions;
using vorn::LineEnds;
using vorn::testing::EngineRun;

// Indentation of a huge column is that many blanks: past this the output
// refuses more and the run ends with kOutputWriteFailed, which is no finding.
constexpr size_t kOutputLimit = 4 << 20;

class LimitedOutput final : public vorn::FormatOutput {
 public:
  explicit LimitedOutput(std::string& text) : text_(text) {}
  bool Write(const char* data, size_t length) override {
    if (length > kOutputLimit - text_.size()) return false;
    text_.append(data, length);
    return true;
  }

 private:
  std::string& text_;
};

// One run of the engine on text in memory.
EngineRun RunEngine(const FormatOptions& options, int32_t startColumn, LineEnds ends,
                    std::string_view text) {
  EngineRun run;
  vorn::StringInput input(text);
  LimitedOutput output(run.output);
  const vorn::FormatResult result =
      vorn::Format({.options = options, .startColumn = startColumn, .lineEnds = ends}, input, output);
  run.result = result.code;
  for (const vorn::StatusMessage& message : result.messages) run.status.push_back(message.text);
  return run;
}

// A byte as an option value: mostly small values around every field's range,
// the top sixteen the extremes of the column arithmetic.
int32_t Value(uint8_t b) {
  static constexpr int32_t kExtremes[16] = {
      INT32_MIN, INT32_MIN + 1, -(1 << 30), -65536, -1000, 255, 1000, 16383,
      16384, 65536, 1 << 20, 1 << 24, 1 << 28, 1 << 30, INT32_MAX - 1, INT32_MAX};
  return b < 240 ? int32_t{b} - 16 : kExtremes[b - 240];
}

// Header: the twelve option fields in record order, the preset column, the
// line-end mode (its value mod 3; at 0xFF the text is also repeated
// into a large input that must format on several threads as on one); a byte
// missing gives the default.
constexpr size_t kHeader = 14;

[[noreturn]] void Finding(const char* what, std::string_view input) {
  std::fprintf(stderr, "engine invariant broken: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FormatOptions options;
  int32_t* fields[] = {&options.alignment,       &options.wrapLines,
                       &options.wrapLength,      &options.multiItem,
                       &options.newLineOnSelect, &options.newLineAfterSelect,
                       &options.interval,        &options.andOrPosition,
                       &options.startIndent,     &options.keywordCase,
                       &options.tabWidth,        &options.matchParenthesis};
  const size_t header = std::min(size, kHeader);
  for (size_t i = 0; i < 12 && i < header; ++i) *fields[i] = Value(data[i]);
  const int32_t startColumn = header > 12 ? Value(data[12]) : 0;
  const LineEnds ends = header > 13 ? LineEnds(data[13] % 3) : LineEnds::kFromInput;
  const std::string_view input(reinterpret_cast<const char*>(data) + header, size - header);

  const EngineRun first = RunEngine(options, startColumn, ends, input);
  if (first.result == vorn::kOutputWriteFailed && first.output.size() + (1 << 16) > kOutputLimit) {
    return 0;  // the output limit above, not the engine
  }
  const std::string broken = vorn::testing::CheckRun(input, options.keywordCase, ends, first);
  if (!broken.empty()) Finding(broken.c_str(), input);
  if (!(RunEngine(options, startColumn, ends, input) == first)) Finding("a second run differs", input);

  if (header > 13 && data[13] == 0xFF && !input.empty()) {
    // Segments of the smallest size, cut anywhere in the repeated text.
    std::string large;
    while (large.size() < (200u << 10)) large.append(input);
    const int64_t minBytes = vorn::scan::pipelineMinBytes;
    const size_t segmentBytes = vorn::scan::pipelineSegmentBytes;
    const int matchers = vorn::scan::pipelineMatchingThreads;
    vorn::scan::pipelineMinBytes = INT64_MAX;
    const EngineRun one = RunEngine(options, startColumn, ends, large);
    vorn::scan::pipelineMinBytes = 0;
    vorn::scan::pipelineSegmentBytes = 1;
    vorn::scan::pipelineMatchingThreads = 2;
    const EngineRun many = RunEngine(options, startColumn, ends, large);
    vorn::scan::pipelineMinBytes = minBytes;
    vorn::scan::pipelineSegmentBytes = segmentBytes;
    vorn::scan::pipelineMatchingThreads = matchers;
    if (!(many == one)) Finding("several threads differ from one", large);
  }
  return 0;
}
