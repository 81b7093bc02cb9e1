/*
 * Formats a list of files one after another and puts the outcome into words. RunBatch counts the
 * successes and records each failure with its result code and the reason from FailureReason.
 * BatchMessage then turns the finished report into the text for the user.
 */
#include "batch/batch_run.h"

#include <sys/stat.h>

#include <algorithm>

#include "batch/backup_and_format.h"
#include "engine/engine.h"

namespace vorn {

// Copies formatOptions once, before the first file, so the whole run works from the same values.
BatchReport RunBatch(const std::vector<std::string>& entries, const BatchProgress& progress) {
  FormatRequest request;
  request.options = formatOptions;
  request.onStatus = ShowStatusMessage;
  return RunBatch(request, entries, progress);
}

BatchReport RunBatch(const FormatRequest& request, const std::vector<std::string>& entries,
                     const BatchProgress& progress) {
  // Empty entries are dropped before counting, so total and the numbers given to progress cover
  // only real names. The pointers refer into entries, which must stay unchanged during the run.
  std::vector<const std::string*> files;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (!it->empty()) files.push_back(&*it);
  BatchReport report;
  const int total = int(files.size());
  for (int i = 0; i < total; ++i) {
    const std::string& path = *files[size_t(i)];
    if (progress && !progress(i + 1, total, path)) {
      // Includes the file just asked about: with 5 files, a refusal at i = 2 leaves 3 not started.
      report.notStarted = total - i;
      break;
    }
    // A pipe or a device would hold the run in its read (or never end it).
    struct stat st;
    // stat follows links, so a link to a regular file is accepted. When stat itself fails, the
    // path goes on to BackupAndFormat and its result supplies the reason.
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      report.failures.push_back({path, kInputNotOpened, "not a regular file"});
      continue;
    }
    const int result = BackupAndFormat(request, path);
    if (result == kFormatDone)
      ++report.formatted;
    else
      report.failures.push_back({path, result, FailureReason(result, path)});
  }
  return report;
}

std::string FailureReason(int result, const std::string& path) {
  switch (result) {
    case kBackupMoveFailed: {
      struct stat st;
      // lstat looks at the name itself, so a link whose target is gone is not reported as a
      // missing file.
      if (::lstat(path.c_str(), &st) != 0) return "no such file";
      // When BackupName returns the path unchanged, there is no separate name to move the old text
      // to.
      return BackupName(path) == path ? "it is named as a backup is"
                                      : "its backup could not be made (in use or read-only?)";
    }
    case kInputNotOpened: return "it could not be read";
    case kOutputNotOpened: return "no file could be made beside it (a read-only folder?)";
    case kNoSqlFound: return "no SQL statements found";
    case kScannerOverflow: return "a token longer than 16,383 bytes (an unclosed comment or quote)";
    case kScannerReadFailed: return "reading it failed";
    case kScannerInternalError: return "internal scanner error";
    case kOutputWriteFailed: return "writing it failed (a full disk?)";
    case kReplaceFailed: return "the formatted text could not take its place";
    default: return "formatting failed (" + std::to_string(result) + ")";
  }
}

std::string BatchMessage(const BatchReport& report) {
  std::string text = "Finished formatting " + std::to_string(report.formatted) + " files.";
  if (!report.failures.empty()) {
    // With 45 failures, 40 are named and the line "and 5 more files." follows.
    text += "\n\nNot formatted, left as they were:";
    // A message box taller than the screen would hide its OK button.
    const size_t named = std::min(report.failures.size(), kMaxNamedFailures);
    for (size_t i = 0; i < named; ++i)
      text += "\n" + report.failures[i].path + ": " + report.failures[i].reason;
    if (named < report.failures.size())
      text += "\nand " + std::to_string(report.failures.size() - named) + " more files.";
  }
  if (report.notStarted > 0)
    text += "\n\nStopped: " + std::to_string(report.notStarted) + " more files were not started.";
  return text;
}

}  // namespace vorn
