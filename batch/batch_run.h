// Beautify of a batch: every listed file formatted in place through
// BackupAndFormat, and the message that tells how it went.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vorn {

struct BatchFailure {
  std::string path;
  int result;          // BackupAndFormat's
  std::string reason;  // why, in words
};

struct BatchReport {
  int formatted = 0;
  std::vector<BatchFailure> failures;  // in the order met
  int notStarted = 0;                  // files left when the run was stopped
};

// Asked before each file: its number (1 for the first formatted), how many
// there are, and its path. False stops the run before that file.
using BatchProgress = std::function<bool(int number, int total, const std::string& path)>;

// Formats the entries from the last to the first, every file from the
// same request (EXEC SQL in one file does not move startIndent for the
// next); empty entries are passed over, and what is no regular file is not
// opened. A failed file is left as it was and the run goes on.
BatchReport RunBatch(const FormatRequest& request, const std::vector<std::string>& entries,
                     const BatchProgress& progress = {});
// The same under formatOptions as they are now (they are not changed), each
// status message going to ShowStatus.
BatchReport RunBatch(const std::vector<std::string>& entries, const BatchProgress& progress = {});

// Why the file at path was not formatted, for a BackupAndFormat result
// other than 0 (a file that is not there is named so).
std::string FailureReason(int result, const std::string& path);

// The message names at most this many files that were not formatted.
inline constexpr size_t kMaxNamedFailures = 40;

// "Finished formatting 3 files." and, on the lines after it, each file that
// was not formatted with the reason (the first kMaxNamedFailures, then how
// many more), and how many a stop left out.
std::string BatchMessage(const BatchReport& report);

}  // namespace vorn
