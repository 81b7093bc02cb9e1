// libFuzzer target over the engine: any bytes, the options and the preset
// column drawn from the first bytes (out-of-range values included). Every input
// must give a known result, keep its text (see engine_invariants.h) and give
// the same bytes when run again. Built with AddressSanitizer and
// UndefinedBehaviorSanitizer (scripts/fuzz).
#include <signal.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "tests/support/engine_invariants.h"

namespace {

using vorn::FormatOptions;
using vorn::LineEnds;
using vorn::testing::EngineRun;

// Indentation of a huge column is that many blanks: past this the output file
// refuses to grow and the run ends with kOutputWriteFailed, which is no finding.
constexpr rlim_t kOutputLimit = 4 << 20;

// A file in memory with a path that FormatFile can open.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("vorn-fuzz", 0)) {
    if (fd_ < 0) std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  const char* path() const { return path_.c_str(); }
  void Write(std::string_view bytes) const {
    if (ftruncate(fd_, 0) != 0) std::abort();
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = pwrite(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
      if (n <= 0) std::abort();
      done += size_t(n);
    }
  }
  std::string Read() const {
    struct stat st;
    if (fstat(fd_, &st) != 0) std::abort();
    std::string bytes(size_t(st.st_size), '\0');
    for (size_t done = 0; done < bytes.size();) {
      ssize_t n = pread(fd_, bytes.data() + done, bytes.size() - done, off_t(done));
      if (n <= 0) std::abort();
      done += size_t(n);
    }
    return bytes;
  }

 private:
  int fd_;
  std::string path_;
};

// One run of the engine on text in memory, with nothing carried over from
// an earlier run.
EngineRun RunEngine(const FormatOptions& options, int32_t startColumn, LineEnds ends,
                    std::string_view input) {
  static const MemoryFile in, out;
  in.Write(input);
  EngineRun run;
  vorn::FormatRequest request;
  request.options = options;
  request.startColumn = startColumn;
  request.lineEnds = ends;
  const vorn::FormatResult result = vorn::FormatFile(request, in.path(), out.path());
  run.result = result.code;
  for (const vorn::StatusMessage& message : result.messages) run.status.push_back(message.text);
  run.output = out.Read();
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
// line-end mode; a byte missing gives the default.
constexpr size_t kHeader = 14;

[[noreturn]] void Finding(const char* what, std::string_view input) {
  std::fprintf(stderr, "engine invariant broken: %s (input of %zu bytes)\n", what, input.size());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Set here, not at initialisation: libFuzzer installs its own SIGXFSZ handler.
  static const bool outputLimited = [] {
    const struct rlimit limit = {kOutputLimit, kOutputLimit};
    return setrlimit(RLIMIT_FSIZE, &limit) == 0 && signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
  }();
  if (!outputLimited) std::abort();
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
  if (first.result == vorn::kOutputWriteFailed && first.output.size() + (1 << 16) >= kOutputLimit) {
    return 0;  // the output limit above, not the engine
  }
  const std::string broken = vorn::testing::CheckRun(input, options.keywordCase, ends, first);
  if (!broken.empty()) Finding(broken.c_str(), input);
  if (!(RunEngine(options, startColumn, ends, input) == first)) Finding("a second run differs", input);
  return 0;
}
