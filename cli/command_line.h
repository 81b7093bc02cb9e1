// The arguments of vorn-format, parsed with CLI11 into one plain record.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/line_range.h"
#include "engine/engine.h"

namespace vorn::cli {

// One formatting option given on the command line; applied in the order given.
struct OptionSetting {
  int32_t FormatOptions::*field;
  int32_t value;
};

struct CommandLine {
  std::vector<std::string> inputs;   // "-" is standard input
  std::optional<std::string> outputPath;  // not for "-o -", which is standard output
  bool inPlace = false;
  bool noBackup = false;
  bool check = false;
  bool diff = false;
  std::optional<std::string> stdinFilename;  // standard input as if it were this file
  std::optional<LineRange> lines;
  bool recursive = false;
  std::vector<std::string> extensions;  // with their leading point; ".sql" unless --ext
  std::vector<std::string> jobLists;
  unsigned jobs = 0;                    // 0: one per processor
  std::vector<OptionSetting> settings;
  std::optional<int32_t> column;
  std::optional<std::string> dumpTokensPath;
  bool verbose = false;
  bool quiet = false;
  bool printConfig = false;
  bool noConfig = false;
  std::optional<std::string> profilePath;
};

// Parses the arguments. Returns nothing when the program is to go on;
// otherwise the exit status, after the help, the version or the error
// (exit status 2) was printed.
std::optional<int> ParseCommandLine(int argc, char** argv, CommandLine& line);

// Whether arguments that could not be parsed still read as a filter from
// standard input to standard output: no mode that writes files or lists
// them, and no argument that names an existing file or folder. Such a run
// gives its input back, so that an editor's text is not lost.
bool LooksLikeFilter(int argc, char** argv);

}  // namespace vorn::cli
