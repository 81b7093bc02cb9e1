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
  currentParen = ParenMark{engineState.column - 1, engineState.lineCount};
}

}  // namespace

void SelectNesting() { contextStack.Push(currentContext); }

void SubquerySelect(char* text, int length) {
  length = StripBlanks(text, length);
  length = ApplyKeywordCase(text, length);
  scan::tokenLength = length;
  LayoutContext& c = currentContext;
  const FormatOptions& o = formatOptions;

  contextStack.Push(c);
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

  std::string_view keyword(text + 1, static_cast<size_t>(length - 1));
  const int keywordLength = static_cast<int>(keyword.size());
  if (o.newLineOnSelect) {
    if (c.keywordColumn >= 0) c.StartClause(c.itemColumn, keywordLength, o.interval);
    EmitKeyword(keyword, true);
  } else {
    if (c.keywordColumn >= 0) c.StartClause(engineState.column, keywordLength, o.interval);
    EmitKeyword(keyword, false);
  }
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
