// The status texts of the engine, and the sink that shows them.
#include <utility>

#include "engine/engine.h"
#include "engine/engine_state.h"

namespace vorn {

namespace {
// Each thread has its own sink, so one set on a thread is not seen by others, and ShowStatus drops
// its text on a thread that has set none.
thread_local StatusSink statusSink;
}

// The views refer to string literals, so callers may keep them; a value that matches no case gives
// an empty view.
std::string_view StatusText(StatusKind kind) {
  switch (kind) {
    case StatusKind::kEmbeddedSql: return "Treat the text as embedded SQL\n";
    case StatusKind::kPureSql: return "Treat the text as pure SQL\n";
    case StatusKind::kNoSqlFound: return "No SQL statements found\n";
    case StatusKind::kUnbalancedParenthesis: return "Unbalanced parenthesis\n";
    case StatusKind::kUnbalancedNearToken:
      // This text ends in a space and has no newline because Report puts the token straight after
      // it: with the token END the message closes with "near token END".
      return "Error detected, unbalanced parenthesis near token ";
    case StatusKind::kBufferOverflow:
      return "input buffer overflow, can't enlarge buffer because scanner uses REJECT";
    case StatusKind::kReadFailed: return "input in flex scanner failed";
    case StatusKind::kOutOfMemory: return "out of dynamic memory in yy_create_buffer()";
    case StatusKind::kEndOfBufferMissed:
      return "fatal flex scanner internal error--end of buffer missed";
    case StatusKind::kNoActionFound: return "fatal flex scanner internal error--no action found";
  }
  return {};
}

void FormatRun::Report(StatusKind kind, std::string_view token) {
  StatusMessage message{kind, std::string(StatusText(kind))};
  message.text.append(token);
  if (onStatus) {
    // A message handed to the callback is not also stored in result.messages, so a caller finds it
    // in one place or the other.
    onStatus(message);
  } else {
    result.messages.push_back(std::move(message));
  }
}

void ShowStatus(const char* text) {
  if (statusSink) statusSink(text);
}

void ShowStatusMessage(const StatusMessage& message) { ShowStatus(message.text.c_str()); }

StatusSink SetStatusSink(StatusSink sink) {
  // The former sink goes back to the caller, who can pass it in again to restore it.
  return std::exchange(statusSink, std::move(sink));
}

}  // namespace vorn
