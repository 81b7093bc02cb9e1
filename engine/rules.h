// The scanner's vocabulary: its start conditions, the 38 numbered rules with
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

#include <span>
#include <string_view>

#include "engine/scanner.h"

namespace vorn {

inline constexpr int kRuleCount = 38;
inline constexpr int kStartConditionCount = 4;
// The condition of rule 38, which is active in every condition.
inline constexpr int kAllConditions = -1;

// Rule numbers that the scanner machinery itself needs to know.
enum RuleNumber {
  kRuleAliasedItem = 23,  // the one rule whose action may reject its match
  kRuleWhitespace = 26,
};

struct PatternMacro {
  std::string_view name;
  std::string_view pattern;
};

struct ScanRule {
  int number;
  std::string_view name;
  int condition;  // StartConditionNumber, or kAllConditions
  std::string_view pattern;
};

// The macros, each written with the macros before it only.
std::span<const PatternMacro> PatternMacros();

// The rules by ascending number; entry i is rule i + 1.
std::span<const ScanRule> ScanRules();

// The 29 words of rule 23's rejection test.
std::span<const std::string_view> RejectionKeywords();

}  // namespace vorn
