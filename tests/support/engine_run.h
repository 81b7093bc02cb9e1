// One run of the engine on a text in memory, as the tests look at it: the
// result, the output and the status texts.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace vorn::testing {

struct EngineRun {
  int result = 0;
  std::string output;
  std::vector<std::string> status;
  friend bool operator==(const EngineRun&, const EngineRun&) = default;
};

// Formats input as request asks.
inline EngineRun Format(const std::string& input, const FormatRequest& request) {
  FormattedText formatted = FormatText(request, input);
  EngineRun run;
  run.result = formatted.code;
  run.output = std::move(formatted.text);
  for (const StatusMessage& m : formatted.messages) run.status.push_back(m.text);
  return run;
}

// Formats input under options from startColumn.
inline EngineRun Format(const std::string& input, const FormatOptions& options = {},
                        int startColumn = 0) {
  return Format(input, FormatRequest{.options = options, .startColumn = startColumn});
}

// formatOptions and the status sink of this thread, as they were before, when
// the scope ends: for the tests of the entry that reads and writes them.
class SavedEngineGlobals {
 public:
  SavedEngineGlobals() : options_(formatOptions), sink_(SetStatusSink(nullptr)) {
    SetStatusSink(sink_);
  }
  ~SavedEngineGlobals() {
    formatOptions = options_;
    SetStatusSink(std::move(sink_));
  }
  SavedEngineGlobals(const SavedEngineGlobals&) = delete;
  SavedEngineGlobals& operator=(const SavedEngineGlobals&) = delete;

 private:
  FormatOptions options_;
  StatusSink sink_;
};

}  // namespace vorn::testing
