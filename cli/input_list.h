// The inputs of one run: file arguments, the files under directories (with
// --recursive, cli/tree_walk.h) and the entries of job lists, each file once.
#pragma once

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace vorn::cli {

struct Input {
  std::string path;  // as given or found; empty for standard input
  bool standardInput = false;
  std::string stdinName;  // --stdin-filename
  std::string Name() const { return !standardInput ? path : stdinName.empty() ? "<stdin>" : stdinName; }
};

// Expands the command line's inputs; standard input when there are none.
// Problems that end no run (a job list that cannot be read, a folder that
// cannot be listed) are appended to errors, what the walk of a folder
// skipped (cli/tree_walk.h) to skipped; a directory given without
// --recursive stays an input, for the formatting step to report.
std::vector<Input> CollectInputs(const CommandLine& line, std::vector<std::string>& errors,
                                 std::vector<std::string>& skipped);

// Whether name ends in one of the endings, ignoring case.
bool HasExtension(const std::string& name, const std::vector<std::string>& extensions);

}  // namespace vorn::cli
