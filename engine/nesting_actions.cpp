// Parentheses and sub-queries: where the layout nests.
#include <string_view>

#include "engine/emitter.h"
#include "engine/engine_state.h"
#include "engine/rule_actions.h"
#include "engine/scanner.h"

namespace vorn {

namespace {

// The parenthesis just written becomes the innermost open one.
void MarkOpenParen(FormatRun& run) {
  run.parenStack.Push(run.currentParen);
  run.currentParen =
      ParenMark{Saturated(int64_t{run.engineState.column} - 1), run.engineState.lineCount};
}

}  // namespace

void SelectNesting(FormatRun& run) { run.contextStack.Push(run.currentContext); }

void SubquerySelect(FormatRun& run, char* text, int length) {
  const FormatOptions& o = run.options;
  length = StripBlanks(text, length);
  length = ApplyKeywordCase(text, length, o.keywordCase);
  scan::tokenLength = length;
  LayoutContext& c = run.currentContext;

  SelectNesting(run);
  if (c.keywordColumn < 0) {
    // The parenthesis begins a statement.
    EmitNewLine(run, false);
    EmitBlanks(run, o.startIndent);
    emit::Text(run, "(");
    c.StartClause(run.engineState.column, 6, o.interval);
  } else {
    emit::Token(run, "(");
  }
  MarkOpenParen(run);

  // A clause is open by now (the one opened above, or the enclosing one), so
  // the sub-query's field starts inside it.
  StartSelectClause(run, std::string_view(text + 1, static_cast<size_t>(length - 1)));
  c.openParen = run.currentParen;
}

int OpenParen(FormatRun& run) {
  if (run.currentContext.keywordColumn < 0) {
    EmitBlanks(run, run.options.startIndent);
    emit::Text(run, "(");
  } else {
    emit::Token(run, "(");
    run.currentContext.indentStack.Push(run.engineState.column);
  }
  MarkOpenParen(run);
  return scan::kContinue;
}

int CloseParen(FormatRun& run) {
  ParenMark& paren = run.currentParen;
  if (run.currentContext.openParen == paren) {
    // Closes a sub-query: back to the context from before its SELECT.
    run.contextStack.Pop(run.currentContext);
  } else {
    run.currentContext.indentStack.Pop();
  }
  if (run.options.matchParenthesis && paren.line < run.engineState.lineCount) {
    emit::NewLine(run, true);
    emit::Blanks(run, paren.column);
    emit::Text(run, ")");
  } else {
    emit::Token(run, ")");
  }
  run.parenStack.Pop(paren);
  return scan::kContinue;
}

int Semicolon(FormatRun& run) {
  if (run.currentContext.indentStack.Empty()) run.Report(StatusKind::kUnbalancedParenthesis);
  emit::Token(run, ";");
  emit::NewLine(run, true);
  run.contextStack.Clear();
  run.currentContext.StartClause(-1, 0, 0);
  if (!run.engineState.pureSql)
    scan::SetStartCondition(HOST);
  else
    emit::NewLine(run, true);
  return scan::kContinue;
}

}  // namespace vorn
