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

int RuleAction(int actionNumber) {
  LayoutContext& c = currentContext;
  switch (actionNumber) {
    // DETECT: the classification pass writes nothing. Rules 1, 2, 6 and 7
    // are kSilentRules: keep them free of effects.
    case 1:  // DetectComment
    case 2:  // DetectString
    case 6:  // DetectSpace
    case 7:  // DetectOther
      break;
    case 3:  // DetectExecSql
      RestartFormattingPass("Treat the text as embedded SQL\n", false, HOST);
      break;
    case 4:  // DetectKeyword
    case 5:  // DetectInsertInto
      engineState.sqlSeen = true;
      break;

    // HOST: host text is copied unchanged.
    case 8:  // HostDeclareSection
      emit::Text(KeywordToken());
      break;
    case 9: {  // HostExecSql
      std::string_view marker = KeywordToken();
      scan::SetStartCondition(SQL);
      c.keywordColumn = engineState.column;
      c.itemColumn = engineState.column;
      formatOptions.startIndent = engineState.column;
      emit::Text(marker);
      break;
    }
    case 10:  // HostChar: one of kJoinedRules, keep it a plain copy
      emit::Text(Token());
      break;

    // SQL
    case 11:  // Comment: kept as written; the next token starts a new line
      emit::Text(Token());
      emit::Text("\n");
      break;
    case 12:  // SubquerySelect
      SubquerySelect(scan::tokenText, scan::tokenLength);
      break;
    case 13:  // Select
      SelectNesting();
      StartSelectClause(KeywordToken());
      break;
    case 14: {  // StatementHead
      Rewritten(CollapseBlanks);
      std::string_view head = KeywordToken();
      c.StartClause(formatOptions.startIndent, static_cast<int>(head.size()), formatOptions.interval);
      EmitKeyword(head, true);
      break;
    }
    case 15:  // ClauseHead
      Rewritten(CollapseBlanks);
      EmitKeyword(KeywordToken(), true);
      break;
    case 16: {  // StatementVerb: always a line break before it
      std::string_view verb = KeywordToken();
      c.StartClause(formatOptions.startIndent, static_cast<int>(verb.size()), formatOptions.interval);
      EmitNewLine(true);
      EmitKeyword(verb, true);
      break;
    }
    case 17:  // ClauseKeyword
      EmitKeyword(KeywordToken(), true);
      break;
    case 18:  // UnionKeyword
      EmitKeyword(KeywordToken(), true);
      EmitNewLine(false);
      break;
    case 19:  // AndOr
      AndOr(KeywordToken());
      break;
    case 20:  // ObjectKeyword
    case 21:  // OperatorKeyword
      emit::Token(KeywordToken());
      break;
    case 22:  // HostVariable
      emit::Token(Rewritten(StripBlanks));
      break;
    case 23:  // AliasedItem: decided before anything is changed
      if (IsRejectedAliasedItem(scan::tokenText, scan::tokenLength)) return scan::kReject;
      emit::Token(Rewritten(CollapseBlanks));
      EndListItem();
      break;
    case 24:  // Identifier
      emit::Token(Rewritten(StripBlanks));
      break;
    case 25:  // StringLiteral
    case 27:  // Number
    case 29:  // TwoCharOperator
    case 35:  // Bracket
    case 37:  // OtherChar
      emit::Token(Token());
      break;
    case 26:  // Whitespace
      if (engineState.column > 0) emit::EnsureBlank();
      break;
    case 28:  // OuterJoinMark: written without its inner blanks
      emit::EnsureBlank();
      emit::Token("(+)");
      break;
    case 30: {  // OneCharOperator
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
    case 31:  // OpenParen
      OpenParen();
      break;
    case 32:  // CloseParen
      CloseParen();
      break;
    case 33:  // Comma
      emit::Token(",");
      EndListItem();
      break;
    case 34:  // Semicolon
      Semicolon();
      break;
    case 36:  // LineBreak: never chosen
      break;
    case 38:  // DefaultChar: only in INITIAL, which no run enters
      std::fwrite(scan::tokenText, 1, static_cast<size_t>(scan::tokenLength), stdout);
      break;

    // End of input.
    case scan::kEndOfInputAction + INITIAL:
    case scan::kEndOfInputAction + SQL:
    case scan::kEndOfInputAction + HOST:
      return kFormatDone;
    case scan::kEndOfInputAction + DETECT:
      if (!engineState.sqlSeen) {
        ShowStatus("No SQL statements found\n");
        return kNoSqlFound;
      }
      RestartFormattingPass("Treat the text as pure SQL\n", true, SQL);
      break;
    default:
      ShowStatus("fatal flex scanner internal error--no action found");
      return kScannerInternalError;
  }
  return scan::kContinue;
}

}  // namespace vorn
