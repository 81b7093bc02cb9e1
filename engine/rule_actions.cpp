#include "engine/rule_actions.h"

#include <array>
#include <cstdio>
#include <utility>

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

namespace {

// The action of each rule, one function each: the dispatch below jumps to
// it, so that each action saves only the registers it needs itself (one
// function with every case inlined saves them all on every token).

[[gnu::noinline]] int DetectExecSql(FormatRun& run) {
  RestartFormattingPass(run, StatusKind::kEmbeddedSql, false, HOST);
  return scan::kContinue;
}

[[gnu::noinline]] int SqlSeen(FormatRun& run) {
  run.engineState.sqlSeen = true;
  return scan::kContinue;
}

// HOST: host text is copied unchanged.

[[gnu::noinline]] int HostDeclareSection(FormatRun& run) {
  emit::Text(run, KeywordToken(run));
  return scan::kContinue;
}

[[gnu::noinline]] int HostExecSql(FormatRun& run) {
  std::string_view marker = KeywordToken(run);
  scan::SetStartCondition(SQL);
  const int32_t column = run.engineState.column;
  run.currentContext.keywordColumn = column;
  run.currentContext.itemColumn = column;
  run.options.startIndent = column;
  emit::Text(run, marker);
  return scan::kContinue;
}

[[gnu::noinline]] int HostChar(FormatRun& run) {  // one of kJoinedRules, keep it a plain copy
  emit::Text(run, Token());
  return scan::kContinue;
}

// SQL

[[gnu::noinline]] int Comment(FormatRun& run) {  // kept as written; the next token starts a new line
  emit::Text(run, Token());
  emit::LineFeed(run);
  return scan::kContinue;
}

[[gnu::noinline]] int Subquery(FormatRun& run) {
  SubquerySelect(run, scan::tokenText, scan::tokenLength);
  return scan::kContinue;
}

[[gnu::noinline]] int Select(FormatRun& run) {
  SelectNesting(run);
  StartSelectClause(run, KeywordToken(run));
  return scan::kContinue;
}

[[gnu::noinline]] int StatementHead(FormatRun& run) {
  Rewritten(CollapseBlanks);
  std::string_view head = KeywordToken(run);
  run.currentContext.StartClause(run.options.startIndent, static_cast<int>(head.size()),
                                 run.options.interval);
  EmitKeyword(run, head, true);
  return scan::kContinue;
}

[[gnu::noinline]] int ClauseHead(FormatRun& run) {
  Rewritten(CollapseBlanks);
  EmitKeyword(run, KeywordToken(run), true);
  return scan::kContinue;
}

[[gnu::noinline]] int StatementVerb(FormatRun& run) {  // always a line break before it
  std::string_view verb = KeywordToken(run);
  run.currentContext.StartClause(run.options.startIndent, static_cast<int>(verb.size()),
                                 run.options.interval);
  EmitNewLine(run, true);
  EmitKeyword(run, verb, true);
  return scan::kContinue;
}

[[gnu::noinline]] int ClauseKeyword(FormatRun& run) {
  EmitKeyword(run, KeywordToken(run), true);
  return scan::kContinue;
}

[[gnu::noinline]] int UnionKeyword(FormatRun& run) {
  EmitKeyword(run, KeywordToken(run), true);
  EmitNewLine(run, false);
  return scan::kContinue;
}

[[gnu::noinline]] int AndOrKeyword(FormatRun& run) {
  AndOr(run, KeywordToken(run));
  return scan::kContinue;
}

// Tokens that hold no tab and no line feed (by their rule, or once their
// blanks are stripped or collapsed) are written without a search for one.
// A tab or a line feed alone is always Whitespace.

[[gnu::noinline]] int OtherKeyword(FormatRun& run) {
  emit::PlainToken(run, KeywordToken(run));
  return scan::kContinue;
}

[[gnu::noinline]] int StrippedName(FormatRun& run) {
  emit::BlankFreeToken(run, Rewritten(StripBlanks));
  return scan::kContinue;
}

// Host variables and identifiers, inner blanks dropped. Most have none: those
// go straight out, the rest (a tail call) through StripBlanks.
[[gnu::noinline]] int Name(FormatRun& run) {
  if (!emit::NothingToStrip(scan::tokenText, scan::tokenLength)) return StrippedName(run);
  emit::BlankFreeToken(run, Token());
  return scan::kContinue;
}

[[gnu::noinline]] int AliasedItem(FormatRun& run) {  // its first word passed the scanner's rejection test
  emit::PlainToken(run, Rewritten(CollapseBlanks));
  EndListItem(run);
  return scan::kContinue;
}

[[gnu::noinline]] int StringLiteral(FormatRun& run) {
  emit::Token(run, Token());
  return scan::kContinue;
}

[[gnu::noinline]] int PlainToken(FormatRun& run) {
  emit::PlainToken(run, Token());
  return scan::kContinue;
}

[[gnu::noinline]] int Whitespace(FormatRun& run) {
  if (run.engineState.column > 0) emit::EnsureBlank(run);
  return scan::kContinue;
}

[[gnu::noinline]] int OuterJoinMark(FormatRun& run) {  // written without its inner blanks
  emit::EnsureBlank(run);
  emit::Token(run, "(+)");
  return scan::kContinue;
}

[[gnu::noinline]] int OneCharOperator(FormatRun& run) {
  std::string_view op = Token();
  if (op == "." || op == ":") {
    emit::PlainToken(run, op);
  } else {
    emit::EnsureBlank(run);
    emit::PlainToken(run, op);
    emit::EnsureBlank(run);
  }
  return scan::kContinue;
}

[[gnu::noinline]] int Comma(FormatRun& run) {
  emit::Token(run, ",");
  EndListItem(run);
  return scan::kContinue;
}

[[gnu::noinline]] int Echo(FormatRun&) {  // only in INITIAL, which no run enters
  std::fwrite(scan::tokenText, 1, static_cast<size_t>(scan::tokenLength), stdout);
  return scan::kContinue;
}

[[gnu::noinline]] int ClassificationEnds(FormatRun& run) {
  if (!run.engineState.sqlSeen) {
    run.Report(StatusKind::kNoSqlFound);
    return kNoSqlFound;
  }
  return FormatPureSql(run);
}

[[gnu::noinline]] int NoAction(FormatRun& run) {
  run.Report(StatusKind::kNoActionFound);
  return kScannerInternalError;
}

int Continue(FormatRun&) { return scan::kContinue; }

int FormatDone(FormatRun&) { return kFormatDone; }

using ActionFunction = int (*)(FormatRun&);

constexpr ActionFunction ActionFor(Rule rule) {
  switch (rule) {
    // DETECT: the classification pass writes nothing. These four are
    // kSilentRules: keep them free of effects.
    case Rule::kDetectComment:
    case Rule::kDetectString:
    case Rule::kDetectSpace:
    case Rule::kDetectOther:
      return &Continue;
    case Rule::kDetectExecSql: return &DetectExecSql;
    case Rule::kDetectKeyword:
    case Rule::kDetectInsertInto: return &SqlSeen;

    case Rule::kHostDeclareSection: return &HostDeclareSection;
    case Rule::kHostExecSql: return &HostExecSql;
    case Rule::kHostChar: return &HostChar;

    case Rule::kComment: return &Comment;
    case Rule::kSubquerySelect: return &Subquery;
    case Rule::kSelect: return &Select;
    case Rule::kStatementHead: return &StatementHead;
    case Rule::kClauseHead: return &ClauseHead;
    case Rule::kStatementVerb: return &StatementVerb;
    case Rule::kClauseKeyword: return &ClauseKeyword;
    case Rule::kUnionKeyword: return &UnionKeyword;
    case Rule::kAndOr: return &AndOrKeyword;
    case Rule::kObjectKeyword:
    case Rule::kOperatorKeyword: return &OtherKeyword;
    case Rule::kHostVariable:
    case Rule::kIdentifier: return &Name;
    case Rule::kAliasedItem: return &AliasedItem;
    case Rule::kStringLiteral: return &StringLiteral;
    case Rule::kNumber:
    case Rule::kTwoCharOperator:
    case Rule::kBracket:
    case Rule::kOtherChar: return &PlainToken;
    case Rule::kWhitespace: return &Whitespace;
    case Rule::kOuterJoinMark: return &OuterJoinMark;
    case Rule::kOneCharOperator: return &OneCharOperator;
    case Rule::kOpenParen: return &OpenParen;
    case Rule::kCloseParen: return &CloseParen;
    case Rule::kComma: return &Comma;
    case Rule::kSemicolon: return &Semicolon;
    case Rule::kLineBreak: return &Continue;  // never chosen
    case Rule::kDefaultChar: return &Echo;

    // End of input.
    case EndOfInput(INITIAL):
    case EndOfInput(SQL):
    case EndOfInput(HOST): return &FormatDone;
    case EndOfInput(DETECT): return &ClassificationEnds;
    default: return &NoAction;
  }
}

// One indirect jump per match: the action of every rule number.
constexpr auto kActions = [] {
  std::array<ActionFunction, 256> actions{};
  for (unsigned r = 0; r < actions.size(); ++r) actions[r] = ActionFor(static_cast<Rule>(r));
  return actions;
}();

// The same for the scanner to call with the run as its context.
template <ActionFunction F>
int ByRule(void* run) {
  return F(*static_cast<FormatRun*>(run));
}
template <size_t... R>
constexpr auto ByRuleTable(std::index_sequence<R...>) {
  return std::array<int (*)(void*), sizeof...(R)>{&ByRule<kActions[R]>...};
}
constexpr auto kByRule = ByRuleTable(std::make_index_sequence<256>());

}  // namespace

int FormatPureSql(FormatRun& run) {
  run.engineState.sqlSeen = true;
  RestartFormattingPass(run, StatusKind::kPureSql, true, SQL);
  // Pure SQL never leaves SQL, and rejection depends on a match's text
  // alone: the matching may run ahead on threads of its own.
  return scan::RunScannerPipelined(FormatActions(run), kSilentRules, kJoinedRules);
}

scan::Action FormatActions(FormatRun& run) {
  return {[](void* context, Rule rule) {
            return kActions[static_cast<uint8_t>(rule)](*static_cast<FormatRun*>(context));
          },
          &run, [](void* context, StatusKind why) { static_cast<FormatRun*>(context)->Report(why); },
          kPlainRules, kByRule.data()};
}

}  // namespace vorn
