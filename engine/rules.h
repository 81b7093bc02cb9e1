// The scanner's vocabulary: its start conditions, the 38 rules by name with
// the patterns they match, the pattern macros the rules are written with, and
// the rejection keyword list of rule 23.
//
// Pattern notation (compiled by rule_compiler.h):
//   'text'      literal characters; \\ \' \n \r \t \f \xHH escape inside
//   [set]       one character of the set, ranges a-z allowed; [^set] the
//               complement, line feed and NUL included; escapes as above
//   NAME        a macro from the macro table
//   X* X+ X?    repetition; ( ) grouping; | alternatives
//   blanks      only for reading
// Every letter, in literals and in sets alike, matches both of its cases; no
// other character is folded.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

namespace vorn {

// Start conditions, by number.
enum StartConditionNumber { INITIAL = 0, SQL = 1, HOST = 2, DETECT = 3 };
inline constexpr int kStartConditionCount = 4;

// The rules by number, named as in the rule table (rules.cpp). What the
// scanner hands to an action: one of these, or EndOfInput(condition).
enum class Rule : uint8_t {
  // DETECT, the classification pass
  kDetectComment = 1,
  kDetectString = 2,
  kDetectExecSql = 3,
  kDetectKeyword = 4,
  kDetectInsertInto = 5,
  kDetectSpace = 6,
  kDetectOther = 7,
  // HOST, the host text between embedded statements
  kHostDeclareSection = 8,
  kHostExecSql = 9,
  kHostChar = 10,
  // SQL, the text being formatted
  kComment = 11,
  kSubquerySelect = 12,
  kSelect = 13,
  kStatementHead = 14,
  kClauseHead = 15,
  kStatementVerb = 16,
  kClauseKeyword = 17,
  kUnionKeyword = 18,
  kAndOr = 19,
  kObjectKeyword = 20,
  kOperatorKeyword = 21,
  kHostVariable = 22,
  kAliasedItem = 23,  // the one rule whose match the scanner may reject
  kIdentifier = 24,
  kStringLiteral = 25,
  kWhitespace = 26,
  kNumber = 27,
  kOuterJoinMark = 28,
  kTwoCharOperator = 29,
  kOneCharOperator = 30,
  kOpenParen = 31,
  kCloseParen = 32,
  kComma = 33,
  kSemicolon = 34,
  kBracket = 35,
  kLineBreak = 36,
  kOtherChar = 37,
  // every condition
  kDefaultChar = 38,
  // Beyond the rules: the end of the input in each start condition.
  kEndOfInputInitial = 40,
  kEndOfInputSql = 41,
  kEndOfInputHost = 42,
  kEndOfInputDetect = 43,
};
inline constexpr int kRuleCount = 38;

// The action at the end of the input in a start condition.
constexpr Rule EndOfInput(int condition) {
  return static_cast<Rule>(static_cast<int>(Rule::kEndOfInputInitial) + condition);
}
constexpr bool IsEndOfInput(Rule rule) { return rule >= Rule::kEndOfInputInitial; }

constexpr int RuleNumber(Rule rule) { return static_cast<int>(rule); }

// A set of rules, bit n for rule n.
using RuleSet = uint64_t;
constexpr RuleSet Rules(std::initializer_list<Rule> rules) {
  RuleSet set = 0;
  for (Rule rule : rules) set |= RuleSet{1} << RuleNumber(rule);
  return set;
}
constexpr bool Contains(RuleSet set, Rule rule) { return (set >> RuleNumber(rule)) & 1; }

// The condition of rule 38, which is active in every condition.
inline constexpr int kAllConditions = -1;

struct PatternMacro {
  std::string_view name;
  std::string_view pattern;
};

struct ScanRule {
  Rule rule;
  std::string_view name;
  int condition;  // StartConditionNumber, or kAllConditions
  std::string_view pattern;
};

// The macros, each written with the macros before it only.
std::span<const PatternMacro> PatternMacros();

// The rules by ascending number; entry i is rule i + 1.
std::span<const ScanRule> ScanRules();

// The rule's name in the table ("Select"), or "EndOfInput" beyond the rules.
std::string_view RuleName(Rule rule);

// The 29 words of rule 23's rejection test.
std::span<const std::string_view> RejectionKeywords();

// Rule 23's rejection test: the first word of the text (its first ID) equals,
// ignoring case, one of the 29 entries of the rejection keyword list. The
// scanner applies it before any action sees the match.
bool IsRejectedAliasedItem(const char* text, int length);

}  // namespace vorn
