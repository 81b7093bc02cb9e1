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

std::string_view KeywordToken(const FormatRun& run) {
  scan::tokenLength =
      ApplyKeywordCase(scan::tokenText, scan::tokenLength, run.options.keywordCase);
  return Token();
}

// Classification found its answer: format the whole input again from its
// first byte in condition.
void RestartFormattingPass(FormatRun& run, StatusKind status, bool pureSql, int condition) {
  run.Report(status);
  run.engineState.pureSql = pureSql;
  scan::SetStartCondition(condition);
  scan::scanInput->Rewind();
  scan::RestartScanner(scan::scanInput);
  // Written as it stands: no column, no line-end translation to consider.
  if (run.engineState.byteOrderMark) run.engineState.outputFile->Write("\xEF\xBB\xBF", 3);
}

void AndOr(FormatRun& run, std::string_view op) {
  switch (run.options.andOrPosition) {
    case 0:  // Beginning: the operator starts a line at the top of indentStack
      if (run.engineState.column > 0) EmitNewLine(run, true);
      emit::PlainToken(run, op);
      break;
    case 1:  // End of line
      emit::EnsureBlank(run);
      emit::PlainToken(run, op);
      EmitNewLine(run, true);
      break;
    default:  // Anywhere
      emit::EnsureBlank(run);
      emit::PlainToken(run, op);
      break;
  }
}

// Items of a list: a line break after each comma unless multiItem.
void EndListItem(FormatRun& run) {
  if (!run.options.multiItem) EmitNewLine(run, true);
  emit::EnsureBlank(run);
}

}  // namespace

void StartSelectClause(FormatRun& run, std::string_view keyword) {
  LayoutContext& c = run.currentContext;
  const FormatOptions& o = run.options;
  const bool onNewLine = o.newLineOnSelect != 0;
  const int32_t start = c.keywordColumn < 0 ? o.startIndent
                        : onNewLine         ? c.itemColumn
                                            : run.engineState.column;
  c.StartClause(start, static_cast<int>(keyword.size()), o.interval);
  EmitKeyword(run, keyword, onNewLine);
}

void RuleActionFailed(void* run, StatusKind why) { static_cast<FormatRun*>(run)->Report(why); }

int RuleAction(void* context, Rule rule) {
  FormatRun& run = *static_cast<FormatRun*>(context);
  LayoutContext& c = run.currentContext;
  const FormatOptions& o = run.options;
  EngineState& s = run.engineState;
  switch (rule) {
    // DETECT: the classification pass writes nothing. These four are
    // kSilentRules: keep them free of effects.
    case Rule::kDetectComment:
    case Rule::kDetectString:
    case Rule::kDetectSpace:
    case Rule::kDetectOther:
      break;
    case Rule::kDetectExecSql:
      RestartFormattingPass(run, StatusKind::kEmbeddedSql, false, HOST);
      break;
    case Rule::kDetectKeyword:
    case Rule::kDetectInsertInto:
      s.sqlSeen = true;
      break;

    // HOST: host text is copied unchanged.
    case Rule::kHostDeclareSection:
      emit::Text(run, KeywordToken(run));
      break;
    case Rule::kHostExecSql: {
      std::string_view marker = KeywordToken(run);
      scan::SetStartCondition(SQL);
      c.keywordColumn = s.column;
      c.itemColumn = s.column;
      run.options.startIndent = s.column;
      emit::Text(run, marker);
      break;
    }
    case Rule::kHostChar:  // one of kJoinedRules, keep it a plain copy
      emit::Text(run, Token());
      break;

    // SQL
    case Rule::kComment:  // kept as written; the next token starts a new line
      emit::Text(run, Token());
      emit::Text(run, "\n");
      break;
    case Rule::kSubquerySelect:
      SubquerySelect(run, scan::tokenText, scan::tokenLength);
      break;
    case Rule::kSelect:
      SelectNesting(run);
      StartSelectClause(run, KeywordToken(run));
      break;
    case Rule::kStatementHead: {
      Rewritten(CollapseBlanks);
      std::string_view head = KeywordToken(run);
      c.StartClause(o.startIndent, static_cast<int>(head.size()), o.interval);
      EmitKeyword(run, head, true);
      break;
    }
    case Rule::kClauseHead:
      Rewritten(CollapseBlanks);
      EmitKeyword(run, KeywordToken(run), true);
      break;
    case Rule::kStatementVerb: {  // always a line break before it
      std::string_view verb = KeywordToken(run);
      c.StartClause(o.startIndent, static_cast<int>(verb.size()), o.interval);
      EmitNewLine(run, true);
      EmitKeyword(run, verb, true);
      break;
    }
    case Rule::kClauseKeyword:
      EmitKeyword(run, KeywordToken(run), true);
      break;
    case Rule::kUnionKeyword:
      EmitKeyword(run, KeywordToken(run), true);
      EmitNewLine(run, false);
      break;
    case Rule::kAndOr:
      AndOr(run, KeywordToken(run));
      break;
    // Tokens that hold no tab and no line feed (by their rule, or once their
    // blanks are stripped or collapsed) are written without a search for one.
    // A tab or a line feed alone is always Whitespace.
    case Rule::kObjectKeyword:
    case Rule::kOperatorKeyword:
      emit::PlainToken(run, KeywordToken(run));
      break;
    case Rule::kHostVariable:
      emit::PlainToken(run, Rewritten(StripBlanks));
      break;
    case Rule::kAliasedItem:  // its first word passed the scanner's rejection test
      emit::PlainToken(run, Rewritten(CollapseBlanks));
      EndListItem(run);
      break;
    case Rule::kIdentifier:
      emit::PlainToken(run, Rewritten(StripBlanks));
      break;
    case Rule::kStringLiteral:
      emit::Token(run, Token());
      break;
    case Rule::kNumber:
    case Rule::kTwoCharOperator:
    case Rule::kBracket:
    case Rule::kOtherChar:
      emit::PlainToken(run, Token());
      break;
    case Rule::kWhitespace:
      if (s.column > 0) emit::EnsureBlank(run);
      break;
    case Rule::kOuterJoinMark:  // written without its inner blanks
      emit::EnsureBlank(run);
      emit::Token(run, "(+)");
      break;
    case Rule::kOneCharOperator: {
      std::string_view op = Token();
      if (op == "." || op == ":") {
        emit::PlainToken(run, op);
      } else {
        emit::EnsureBlank(run);
        emit::PlainToken(run, op);
        emit::EnsureBlank(run);
      }
      break;
    }
    case Rule::kOpenParen:
      OpenParen(run);
      break;
    case Rule::kCloseParen:
      CloseParen(run);
      break;
    case Rule::kComma:
      emit::Token(run, ",");
      EndListItem(run);
      break;
    case Rule::kSemicolon:
      Semicolon(run);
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
      if (!s.sqlSeen) {
        run.Report(StatusKind::kNoSqlFound);
        return kNoSqlFound;
      }
      RestartFormattingPass(run, StatusKind::kPureSql, true, SQL);
      // Pure SQL never leaves SQL, and rejection depends on a match's text
      // alone: the matching may run ahead on a thread of its own.
      return scan::RunScannerPipelined({RuleAction, &run, RuleActionFailed}, kSilentRules,
                                       kJoinedRules);
    default:
      run.Report(StatusKind::kNoActionFound);
      return kScannerInternalError;
  }
  return scan::kContinue;
}

}  // namespace vorn
