// Formatting one input of a run, in one of the run's modes. Runs on any
// thread: the engine and the status sink are the calling thread's own.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/input_list.h"
#include "cli/line_range.h"
#include "engine/engine.h"
#include "fileio/temporary_file.h"

namespace vorn::cli {

enum class Mode {
  kStandardOutput,  // the formatted text to standard output
  kOutputFile,      // -o OUT
  kInPlace,         // -i
  kCheck,           // --check: the names of the files that would change
  kDiff,            // --diff: what would change
};

// kWarning: the engine's own remarks on the text (unbalanced parentheses).
enum class Level { kVerbose, kWarning, kNotice, kError };

struct Message {
  Level level;
  std::string text;  // one line, no line feed
};

struct JobSettings {
  Mode mode = Mode::kStandardOutput;
  std::string outputPath;  // kOutputFile
  bool noBackup = false;
  std::optional<int32_t> column;
  std::optional<LineRange> lines;
};

struct Job {
  Input input;
  FormatOptions options;
};

// Exit status contributions.
inline constexpr int kStatusDone = 0;
inline constexpr int kStatusChanged = 1;
inline constexpr int kStatusError = 2;

struct JobResult {
  int status = kStatusDone;
  std::vector<Message> messages;
  // kStandardOutput: the file whose bytes go to standard output, if any,
  // or the bytes themselves (standard input given back, text formatted in
  // memory); kCheck and kDiff: the file's line of the list, or its diff.
  std::string emitPath;
  std::optional<std::string> emitText;
  std::vector<fileio::TempFile> temps;  // removed with the result
  // Taken from the run's MemoryBudget for emitText.
  int64_t heldBytes = 0;
  // The job wrote standard output itself, and a write failed: its errno.
  std::optional<int> standardOutputError;
};

// The level of an engine status message, by its kind.
Level StatusLevel(StatusKind kind);

// The bytes that results formatted ahead of their turn on standard output
// may hold in memory at once; what does not fit goes to temporary files.
class MemoryBudget {
 public:
  explicit MemoryBudget(int64_t bytes) : left_(bytes) {}
  bool Take(int64_t bytes) {
    int64_t left = left_.load(std::memory_order_relaxed);
    while (left >= bytes)
      if (left_.compare_exchange_weak(left, left - bytes, std::memory_order_relaxed)) return true;
    return false;
  }
  void Give(int64_t bytes) { left_.fetch_add(bytes, std::memory_order_relaxed); }

 private:
  std::atomic<int64_t> left_;
};

// itsTurn: everything before this job is written, so that it may write
// standard output itself as it formats. budget: what a job formatted ahead
// of its turn may keep in memory (none given: no bound); the result's
// heldBytes go back to it once the result is written.
JobResult FormatJob(const Job& job, const JobSettings& settings, bool itsTurn = false,
                    MemoryBudget* budget = nullptr);

// The file that -i formats for a path as given: the file that a symbolic
// link names, else the path itself; its backup name is made from this
// string. Empty, with ec set, when a link cannot be resolved.
std::string InPlaceTarget(const std::string& path, std::error_code& ec);


}  // namespace vorn::cli
