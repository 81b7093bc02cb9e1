// Formatting one input of a run, in one of the run's modes. Runs on any
// thread: the engine and the status sink are the calling thread's own.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "cli/input_list.h"
#include "engine/engine.h"
#include "fileio/temp_file.h"

namespace vorn::cli {

enum class Mode {
  kStandardOutput,  // the formatted text to standard output
  kOutputFile,      // -o OUT
  kInPlace,         // -i
  kCheck,           // --check
};

enum class Level { kVerbose, kNotice, kError };

struct Message {
  Level level;
  std::string text;  // one line, no line feed
};

struct JobSettings {
  Mode mode = Mode::kStandardOutput;
  std::string outputPath;  // kOutputFile
  bool noBackup = false;
  std::optional<int32_t> column;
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
  // or the bytes themselves (standard input given back).
  std::string emitPath;
  std::optional<std::string> emitText;
  std::vector<fileio::TempFile> temps;  // removed with the result
};

// The level of an engine status message, by its kind.
Level StatusLevel(StatusKind kind);

JobResult FormatJob(const Job& job, const JobSettings& settings);

// The file that -i formats for a path as given: the file that a symbolic
// link names, else the path itself; its backup name is made from this
// string. Empty, with ec set, when a link cannot be resolved.
std::string InPlaceTarget(const std::string& path, std::error_code& ec);


}  // namespace vorn::cli
