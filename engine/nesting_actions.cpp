// Parentheses and sub-queries: where the layout nests.
#include <string_view>

#include "engine/emitter.h"
#include "engine/engine_state.h"
#include "engine/rule_actions.h"
#include "engine/scanner.h"

namespace vorn {

namespace {

// The parenthesis just written becomes the innermost open one.
void MarkOpenParen() {
  parenStack.Push(currentParen);
  currentParen = ParenMark{Saturated(int64_t{engineState.column} - 1), engineState.lineCount};
}

}  // namespace

void SelectNesting() { contextStack.Push(currentContext); }

void SubquerySelect(char* text, int length) {
  length = StripBlanks(text, length);
  length = ApplyKeywordCase(text, length);
  scan::tokenLength = length;
  LayoutContext& c = currentContext;
  const FormatOptions& o = formatOptions;

  SelectNesting();
  if (c.keywordColumn < 0) {
    // The parenthesis begins a statement.
    EmitNewLine(false);
    EmitBlanks(o.startIndent);
    emit::Text("(");
    c.StartClause(engineState.column, 6, o.interval);
  } else {
    emit::Token("(");
  }
  MarkOpenParen();

  // A clause is open by now (the one opened above, or the enclosing one), so
  // the sub-query's field starts inside it.
  StartSelectClause(std::string_view(text + 1, static_cast<size_t>(length - 1)));
  c.openParen = currentParen;
}

void OpenParen() {
  if (currentContext.keywordColumn < 0) {
    EmitBlanks(formatOptions.startIndent);
    emit::Text("(");
  } else {
    emit::Token("(");
    currentContext.indentStack.Push(engineState.column);
  }
  MarkOpenParen();
}

void CloseParen() {
  if (currentContext.openParen == currentParen) {
    // Closes a sub-query: back to the context from before its SELECT.
    contextStack.Pop(currentContext);
  } else {
    currentContext.indentStack.Pop();
  }
  if (formatOptions.matchParenthesis && currentParen.line < engineState.lineCount) {
    EmitNewLine(true);
    EmitBlanks(currentParen.column);
    emit::Text(")");
  } else {
    emit::Token(")");
  }
  parenStack.Pop(currentParen);
}

void Semicolon() {
  if (currentContext.indentStack.Empty()) ShowStatus("Unbalanced parenthesis\n");
  emit::Token(";");
  EmitNewLine(true);
  contextStack.Clear();
  currentContext.StartClause(-1, 0, 0);
  if (!engineState.pureSql)
    scan::SetStartCondition(HOST);
  else
    EmitNewLine(true);
}

}  // namespace vorn
