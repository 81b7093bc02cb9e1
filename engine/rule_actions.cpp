#include "engine/rule_actions.h"

#include <cstdio>

#include "engine/emitter.h"
#include "engine/engine_state.h"
#include "engine/scanner.h"

namespace vorn {

namespace {

std::string_view Token() {
  return {scan::tokenText, static_cast<size_t>(scan::tokenLength)};
}

// The token after one of the in-place text routines.
std::string_view Rewritten(int (*routine)(char*, int)) {
  scan::tokenLength = routine(scan::tokenText, scan::tokenLength);
  return Token();
}

std::string_view KeywordToken() { return Rewritten(ApplyKeywordCase); }

// Classification found its answer: format the whole input again from its
// first byte in condition.
void RestartFormattingPass(const char* status, bool pureSql, int condition) {
  ShowStatus(status);
  engineState.pureSql = pureSql;
  scan::SetStartCondition(condition);
  scan::scanInput->Rewind();
  scan::RestartScanner(scan::scanInput);
  // Written as it stands: no column, no line-end translation to consider.
  if (engineState.byteOrderMark) engineState.outputFile->Write("\xEF\xBB\xBF", 3);
}

void AndOr(std::string_view op) {
  switch (formatOptions.andOrPosition) {
    case 0:  // Beginning: the operator starts a line at the top of indentStack
      if (engineState.column > 0) EmitNewLine(true);
      emit::Token(op);
      break;
    case 1:  // End of line
      emit::EnsureBlank();
      emit::Token(op);
      EmitNewLine(true);
      break;
    default:  // Anywhere
      emit::EnsureBlank();
      emit::Token(op);
      break;
  }
}

// Items of a list: a line break after each comma unless multiItem.
void EndListItem() {
  if (!formatOptions.multiItem) EmitNewLine(true);
  emit::EnsureBlank();
}

}  // namespace

void StartSelectClause(std::string_view keyword) {
  LayoutContext& c = currentContext;
  const bool onNewLine = formatOptions.newLineOnSelect != 0;
  const int32_t start = c.keywordColumn < 0 ? formatOptions.startIndent
                        : onNewLine         ? c.itemColumn
                                            : engineState.column;
  c.StartClause(start, static_cast<int>(keyword.size()), formatOptions.interval);
  EmitKeyword(keyword, onNewLine);
}

int RuleAction(void*, Rule rule) {
  LayoutContext& c = currentContext;
  switch (rule) {
    // DETECT: the classification pass writes nothing. These four are
    // kSilentRules: keep them free of effects.
    case Rule::kDetectComment:
    case Rule::kDetectString:
    case Rule::kDetectSpace:
    case Rule::kDetectOther:
      break;
    case Rule::kDetectExecSql:
      RestartFormattingPass("Treat the text as embedded SQL\n", false, HOST);
      break;
    case Rule::kDetectKeyword:
    case Rule::kDetectInsertInto:
      engineState.sqlSeen = true;
      break;

    // HOST: host text is copied unchanged.
    case Rule::kHostDeclareSection:
      emit::Text(KeywordToken());
      break;
    case Rule::kHostExecSql: {
      std::string_view marker = KeywordToken();
      scan::SetStartCondition(SQL);
      c.keywordColumn = engineState.column;
      c.itemColumn = engineState.column;
      formatOptions.startIndent = engineState.column;
      emit::Text(marker);
      break;
    }
    case Rule::kHostChar:  // one of kJoinedRules, keep it a plain copy
      emit::Text(Token());
      break;

    // SQL
    case Rule::kComment:  // kept as written; the next token starts a new line
      emit::Text(Token());
      emit::Text("\n");
      break;
    case Rule::kSubquerySelect:
      SubquerySelect(scan::tokenText, scan::tokenLength);
      break;
    case Rule::kSelect:
      SelectNesting();
      StartSelectClause(KeywordToken());
      break;
    case Rule::kStatementHead: {
      Rewritten(CollapseBlanks);
      std::string_view head = KeywordToken();
      c.StartClause(formatOptions.startIndent, static_cast<int>(head.size()),
                    formatOptions.interval);
      EmitKeyword(head, true);
      break;
    }
    case Rule::kClauseHead:
      Rewritten(CollapseBlanks);
      EmitKeyword(KeywordToken(), true);
      break;
    case Rule::kStatementVerb: {  // always a line break before it
      std::string_view verb = KeywordToken();
      c.StartClause(formatOptions.startIndent, static_cast<int>(verb.size()),
                    formatOptions.interval);
      EmitNewLine(true);
      EmitKeyword(verb, true);
      break;
    }
    case Rule::kClauseKeyword:
      EmitKeyword(KeywordToken(), true);
      break;
    case Rule::kUnionKeyword:
      EmitKeyword(KeywordToken(), true);
      EmitNewLine(false);
      break;
    case Rule::kAndOr:
      AndOr(KeywordToken());
      break;
    case Rule::kObjectKeyword:
    case Rule::kOperatorKeyword:
      emit::Token(KeywordToken());
      break;
    case Rule::kHostVariable:
      emit::Token(Rewritten(StripBlanks));
      break;
    case Rule::kAliasedItem:  // its first word passed the scanner's rejection test
      emit::Token(Rewritten(CollapseBlanks));
      EndListItem();
      break;
    case Rule::kIdentifier:
      emit::Token(Rewritten(StripBlanks));
      break;
    case Rule::kStringLiteral:
    case Rule::kNumber:
    case Rule::kTwoCharOperator:
    case Rule::kBracket:
    case Rule::kOtherChar:
      emit::Token(Token());
      break;
    case Rule::kWhitespace:
      if (engineState.column > 0) emit::EnsureBlank();
      break;
    case Rule::kOuterJoinMark:  // written without its inner blanks
      emit::EnsureBlank();
      emit::Token("(+)");
      break;
    case Rule::kOneCharOperator: {
      std::string_view op = Token();
      if (op == "." || op == ":") {
        emit::Token(op);
      } else {
        emit::EnsureBlank();
        emit::Token(op);
        emit::EnsureBlank();
      }
      break;
    }
    case Rule::kOpenParen:
      OpenParen();
      break;
    case Rule::kCloseParen:
      CloseParen();
      break;
    case Rule::kComma:
      emit::Token(",");
      EndListItem();
      break;
    case Rule::kSemicolon:
      Semicolon();
      break;
    case Rule::kLineBreak:  // never chosen
      break;
    case Rule::kDefaultChar:  // only in INITIAL, which no run enters
      std::fwrite(scan::tokenText, 1, static_cast<size_t>(scan::tokenLength), stdout);
      break;

    // End of input.
    case EndOfInput(INITIAL):
    case EndOfInput(SQL):
    case EndOfInput(HOST):
      return kFormatDone;
    case EndOfInput(DETECT):
      if (!engineState.sqlSeen) {
        ShowStatus("No SQL statements found\n");
        return kNoSqlFound;
      }
      RestartFormattingPass("Treat the text as pure SQL\n", true, SQL);
      // Pure SQL never leaves SQL, and rejection depends on a match's text
      // alone: the matching may run ahead on a thread of its own.
      return scan::RunScannerPipelined({RuleAction}, kSilentRules, kJoinedRules);
    default:
      ShowStatus("fatal flex scanner internal error--no action found");
      return kScannerInternalError;
  }
  return scan::kContinue;
}

}  // namespace vorn
