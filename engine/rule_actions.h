// The action of every scanner rule: clause layout, the classification pass and
// the host text of embedded SQL (rule_actions.cpp), and the nesting of
// parentheses and sub-queries (nesting_actions.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/rules.h"
#include "engine/scanner.h"

namespace vorn {

// The scanner's actions for run: each rule's action on the current token,
// returning scan::kContinue or the run's result, and the run reporting why
// the scanner cannot go on.
scan::Action FormatActions(FormatRun& run);

// The classification pass found pure SQL: the formatting pass over the
// whole input, as the end of that pass starts it. Returns the run's result.
int FormatPureSql(FormatRun& run);

// The rules whose action does nothing (the classification pass's comments,
// strings, blanks and other characters), for scan::RunScanner to pass over.
inline constexpr RuleSet kSilentRules =
    Rules({Rule::kDetectComment, Rule::kDetectString, Rule::kDetectSpace, Rule::kDetectOther});
// The rules whose action only copies the text (host characters), so that a
// run of their one-character matches may come as one match.
inline constexpr RuleSet kJoinedRules = Rules({Rule::kHostChar});
// The rules whose action reads only its token and leaves the scanner alone
// (see scan::Action): all of SQL but the semicolon, which may go back to
// host text, and the host characters.
inline constexpr RuleSet kPlainRules =
    Rules({Rule::kComment,         Rule::kSubquerySelect,  Rule::kSelect,
           Rule::kStatementHead,   Rule::kClauseHead,      Rule::kStatementVerb,
           Rule::kClauseKeyword,   Rule::kUnionKeyword,    Rule::kAndOr,
           Rule::kObjectKeyword,   Rule::kOperatorKeyword, Rule::kHostVariable,
           Rule::kAliasedItem,     Rule::kIdentifier,      Rule::kStringLiteral,
           Rule::kWhitespace,      Rule::kNumber,          Rule::kOuterJoinMark,
           Rule::kTwoCharOperator, Rule::kOneCharOperator, Rule::kOpenParen,
           Rule::kCloseParen,      Rule::kComma,           Rule::kBracket,
           Rule::kLineBreak,       Rule::kOtherChar,       Rule::kHostChar});

// Opens the keyword field of a SELECT and writes the keyword there. Inside a
// clause the field starts at that clause's item column on a new line
// (newLineOnSelect) or else where the SELECT stands; a SELECT that begins a
// statement starts at startIndent.
void StartSelectClause(FormatRun& run, std::string_view keyword);

// Nesting actions, each with the token of its rule. The three that are a
// rule's whole action return scan::kContinue, so that the action table
// jumps to them directly.
void SubquerySelect(FormatRun& run, char* text, int length);
void SelectNesting(FormatRun& run);
int OpenParen(FormatRun& run);
int CloseParen(FormatRun& run);
int Semicolon(FormatRun& run);

}  // namespace vorn
