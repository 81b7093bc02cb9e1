// The action of every scanner rule: clause layout, the classification pass and
// the host text of embedded SQL (rule_actions.cpp), and the nesting of
// parentheses and sub-queries (nesting_actions.cpp).
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/rules.h"

namespace vorn {

// The scanner's action callback (a scan::Action's function): runs the action
// of rule on the current token and returns scan::kContinue or the run's
// result.
int RuleAction(void* context, Rule rule);

// The rules whose action does nothing (the classification pass's comments,
// strings, blanks and other characters), for scan::RunScanner to pass over.
inline constexpr RuleSet kSilentRules =
    Rules({Rule::kDetectComment, Rule::kDetectString, Rule::kDetectSpace, Rule::kDetectOther});
// The rules whose action only copies the text (host characters), so that a
// run of their one-character matches may come as one match.
inline constexpr RuleSet kJoinedRules = Rules({Rule::kHostChar});

// Opens the keyword field of a SELECT and writes the keyword there. Inside a
// clause the field starts at that clause's item column on a new line
// (newLineOnSelect) or else where the SELECT stands; a SELECT that begins a
// statement starts at startIndent.
void StartSelectClause(std::string_view keyword);

// Nesting actions, each with the token of its rule.
void SubquerySelect(char* text, int length);
void SelectNesting();
void OpenParen();
void CloseParen();
void Semicolon();

}  // namespace vorn
