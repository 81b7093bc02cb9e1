/*
 * Holds the formatting state kept per thread and puts it back to its starting values, so columns,
 * flags and nesting from one run do not reach the next.
 */
#include "engine/engine_state.h"

namespace vorn {

constinit thread_local FormatOptions formatOptions;
constinit thread_local EngineState engineState;
constinit thread_local LayoutContext currentContext;
constinit thread_local ParenMark currentParen;
constinit thread_local BoundedStack<ParenMark> parenStack;
thread_local BoundedStack<LayoutContext> contextStack;

// Leaves formatOptions and engineState.outputFile untouched; FormatFile nulls that pointer itself
// before calling.
void ResetEngine() {
  engineState.column = 0;
  engineState.lastWasBlank = false;
  engineState.lineCount = 0;
  engineState.pureSql = false;
  engineState.sqlSeen = false;
  engineState.lastChar = '\0';
  engineState.byteOrderMark = false;
  parenStack.Clear();
  contextStack.Clear();
  currentParen = ParenMark{};
  // Must be negative: 0 is a real column and would read as an open clause.
  currentContext.keywordColumn = -1;
  currentContext.keywordEnd = 0;
  currentContext.itemColumn = 0;
  currentContext.indentStack.Clear();
  currentContext.openParen = ParenMark{};
}

}  // namespace vorn
