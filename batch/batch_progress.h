// Beautify of a batch under a progress dialog: the files are formatted on a
// thread of their own while the windows keep repainting; the dialog names
// the file being formatted, n of N, and Cancel stops after that file.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_run.h"

class QWidget;

namespace vorn {

// RunBatch over entries on a worker thread that formats with a copy of this
// thread's formatOptions as they are now; the engine's status texts reach
// this thread's status sink. The progress dialog is modal over parent.
BatchReport RunBatchWithProgress(const std::vector<std::string>& entries, QWidget* parent);

}  // namespace vorn
