#include "batch/batch_run.h"

#include <algorithm>

#include "batch/backup_and_format.h"
#include "engine/engine.h"

namespace vorn {

BatchReport RunBatch(const std::vector<std::string>& entries, const BatchProgress& progress) {
  std::vector<const std::string*> files;
  for (auto it = entries.rbegin(); it != entries.rend(); ++it)
    if (!it->empty()) files.push_back(&*it);
  // Every file starts from formatOptions as they are now; formatOptions is
  // not changed.
  FormatRequest request;
  request.options = formatOptions;
  request.onStatus = ShowStatusMessage;
  BatchReport report;
  const int total = int(files.size());
  for (int i = 0; i < total; ++i) {
    const std::string& path = *files[size_t(i)];
    if (progress && !progress(i + 1, total, path)) {
      report.notStarted = total - i;
      break;
    }
    const int result = BackupAndFormat(request, path);
    if (result == kFormatDone)
      ++report.formatted;
    else
      report.failures.push_back({path, result});
  }
  return report;
}

std::string FailureReason(int result) {
  switch (result) {
    case kBackupMoveFailed: return "it could not be moved to its backup name (missing or in use)";
    case kInputNotOpened: return "its backup could not be read";
    case kOutputNotOpened: return "it could not be written";
    case kNoSqlFound: return "no SQL statements found";
    case kScannerOverflow: return "a token longer than 16,383 bytes (an unclosed comment or quote)";
    case kScannerReadFailed: return "reading it failed";
    case kScannerInternalError: return "internal scanner error";
    case kOutputWriteFailed: return "writing it failed (a full disk?)";
    default: return "formatting failed (" + std::to_string(result) + ")";
  }
}

std::string BatchMessage(const BatchReport& report) {
  std::string text = "Finished formatting " + std::to_string(report.formatted) + " files.";
  if (!report.failures.empty()) {
    text += "\n\nNot formatted, left as they were:";
    // A message box taller than the screen would hide its OK button.
    const size_t named = std::min(report.failures.size(), kMaxNamedFailures);
    for (size_t i = 0; i < named; ++i)
      text += "\n" + report.failures[i].path + ": " + FailureReason(report.failures[i].result);
    if (named < report.failures.size())
      text += "\nand " + std::to_string(report.failures.size() - named) + " more files.";
  }
  if (report.notStarted > 0)
    text += "\n\nStopped: " + std::to_string(report.notStarted) + " more files were not started.";
  return text;
}

}  // namespace vorn
