// The rule table of the scanner and rule 23's rejection test.
#include "engine/rules.h"

#include <array>
#include <cstdint>

namespace vorn {

namespace {

constexpr std::array<PatternMacro, 9> kMacros{{
    {"WS", R"([ \t\f\n\r])"},  // vertical tab is no blank
    {"LETTER", R"([A-Za-z$_])"},
    {"DIGIT", R"([0-9])"},
    {"ID", R"(LETTER ( LETTER | DIGIT )*)"},
    {"QNAME", R"(ID ( WS* ( '.' | '->' ) WS* ID )*)"},
    {"ANY", R"([\x00-\xFF])"},
    {"DQ", R"(["])"},
    {"SQ", R"([\'])"},
    {"BS", R"([\\])"},
}};

// A star inside a comment always takes the character after it along, so the
// comment closes only at a slash after an odd run of stars.
constexpr std::string_view kComment = R"('/*' ( [^*] | '*' [^/] )* '*/')";
// In SQL a double dash also opens a comment, up to the end of its line; the
// line break is not part of it. Classification keeps the block form only.
constexpr std::string_view kSqlComment =
    R"('/*' ( [^*] | '*' [^/] )* '*/' | '--' [^\n]*)";
// A quote after a backslash may close the string or belong to it; the longest
// match decides.
constexpr std::string_view kString =
    R"(DQ ( [^"] | BS DQ )* DQ | SQ ( [^\'] | BS SQ )* SQ)";

constexpr std::array<ScanRule, kRuleCount> kRules{{
    // DETECT: the classification pass; no rule writes anything.
    {Rule::kDetectComment, "DetectComment", DETECT, kComment},
    {Rule::kDetectString, "DetectString", DETECT, kString},
    {Rule::kDetectExecSql, "DetectExecSql", DETECT, R"('EXEC' WS+ 'SQL')"},
    // The character after the blanks belongs to the match: with one blank
    // before "(" this fails, with two it matches.
    {Rule::kDetectKeyword, "DetectKeyword", DETECT,
     R"(( 'CREATE' | 'FROM' | 'SELECT' | 'UPDATE' | 'WHERE' ) WS+ [^(])"},
    {Rule::kDetectInsertInto, "DetectInsertInto", DETECT, R"('INSERT' WS+ 'INTO')"},
    {Rule::kDetectSpace, "DetectSpace", DETECT, R"(WS+)"},
    {Rule::kDetectOther, "DetectOther", DETECT, R"(ANY)"},

    // HOST: host-program text between embedded statements.
    {Rule::kHostDeclareSection, "HostDeclareSection", HOST,
     R"('EXEC' WS+ 'SQL' WS+ ( 'BEGIN' | 'END' ) WS+ 'DECLARE' WS+ 'SECTION')"},
    {Rule::kHostExecSql, "HostExecSql", HOST, R"('EXEC' WS+ 'SQL')"},
    {Rule::kHostChar, "HostChar", HOST, R"(ANY)"},

    // SQL: the text being formatted.
    {Rule::kComment, "Comment", SQL, kSqlComment},
    {Rule::kSubquerySelect, "SubquerySelect", SQL, R"('(' WS* 'SELECT')"},
    {Rule::kSelect, "Select", SQL, R"('SELECT')"},
    {Rule::kStatementHead, "StatementHead", SQL,
     R"('CREATE' WS+ ( 'INDEX' | 'TABLE' | 'UNIQUE' WS+ 'INDEX' | 'VIEW' ))"
     R"( | 'DELETE' WS+ 'FROM' | 'INSERT' WS+ 'INTO')"},
    {Rule::kClauseHead, "ClauseHead", SQL,
     R"('CURSOR' WS+ 'FOR' | 'FOR' WS+ 'UPDATE' | 'GROUP' WS+ 'BY')"
     R"( | 'ORDER' WS+ 'BY' | 'WHERE' WS+ 'CURRENT' WS+ 'OF')"},
    {Rule::kStatementVerb, "StatementVerb", SQL,
     R"('COMMIT' | 'CREATE' | 'DECLARE' | 'DROP' | 'FETCH' | 'GRANT')"
     R"( | 'MODIFY' | 'ROLLBACK' | 'UPDATE')"},
    {Rule::kClauseKeyword, "ClauseKeyword", SQL,
     R"('FROM' | 'HAVING' | 'INTO' | 'ON' | 'SET' | 'VALUES' | 'WHERE')"},
    {Rule::kUnionKeyword, "UnionKeyword", SQL, R"('UNION')"},
    {Rule::kAndOr, "AndOr", SQL, R"('AND' | 'OR')"},
    {Rule::kObjectKeyword, "ObjectKeyword", SQL,
     R"('DISTINCT' | 'INDEX' | 'TABLE' | 'UNIQUE' | 'VIEW')"},
    {Rule::kOperatorKeyword, "OperatorKeyword", SQL,
     R"('ALL' | 'ANY' | 'AS' | 'ASC' | 'BETWEEN' | 'CONTAINS' | 'DESC')"
     R"( | 'EXISTS' | 'IN' | 'LIKE' | 'NOT' | 'NULL' | 'SOME' | 'TO')"},
    {Rule::kHostVariable, "HostVariable", SQL, R"(':' WS* QNAME)"},
    // An item and its alias; the action rejects it when the first word is a
    // keyword of the rejection list, and the scanner falls back to shorter
    // prefixes.
    {Rule::kAliasedItem, "AliasedItem", SQL, R"(ID WS+ ID WS* ',')"},
    {Rule::kIdentifier, "Identifier", SQL, R"(QNAME)"},
    {Rule::kStringLiteral, "StringLiteral", SQL, kString},
    {Rule::kWhitespace, "Whitespace", SQL, R"(WS+)"},
    {Rule::kNumber, "Number", SQL,
     R"(( DIGIT+ ( '.' DIGIT* )? | '.' DIGIT+ ) ( 'E' [+\-]? DIGIT+ )?)"},
    {Rule::kOuterJoinMark, "OuterJoinMark", SQL, R"('(' WS* '+' WS* ')')"},
    {Rule::kTwoCharOperator, "TwoCharOperator", SQL,
     R"('!=' | '>=' | '^=' | '-=' | '->' | '<=' | '<>' | '||')"},
    {Rule::kOneCharOperator, "OneCharOperator", SQL, R"([!%&?~*+\-./:<=>^|])"},
    {Rule::kOpenParen, "OpenParen", SQL, R"('(')"},
    {Rule::kCloseParen, "CloseParen", SQL, R"(')')"},
    {Rule::kComma, "Comma", SQL, R"(',')"},
    {Rule::kSemicolon, "Semicolon", SQL, R"(';')"},
    {Rule::kBracket, "Bracket", SQL, R"([\[\]{}])"},
    // Never chosen: rule 26 matches the same text and comes first.
    {Rule::kLineBreak, "LineBreak", SQL, R"([\n\r])"},
    {Rule::kOtherChar, "OtherChar", SQL, R"(ANY)"},

    // Active everywhere, always beaten by 7, 10 and 37; acts only in INITIAL.
    {Rule::kDefaultChar, "DefaultChar", kAllConditions, R"(ANY)"},
}};

// Entry i is rule i + 1, so that a rule finds its entry by its number.
constexpr bool InRuleOrder() {
  for (size_t i = 0; i < kRules.size(); ++i)
    if (RuleNumber(kRules[i].rule) != static_cast<int>(i) + 1) return false;
  return true;
}
static_assert(InRuleOrder());

constexpr std::array<std::string_view, 29> kRejectionKeywords{
    "AS",     "OF",     "SELECT",   "UPDATE", "FETCH",  "WHERE",
    "SET",    "HAVING", "TABLE",    "VALUES", "ON",     "INTO",
    "INSERT", "AND",    "OR",       "DISTINCT", "UNIQUE", "ALL",
    "ANY",    "EXISTS", "TO",       "CREATE", "INDEX",  "VIEW",
    "FROM",   "DELETE", "UNION",    "ORDER",  "GROUP",
};

constexpr int kLongestRejectionKeyword = 8;

// A name character upper-cased, or 0 for a byte that is none.
constexpr auto kUpperNameChar = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$' || c == '_') {
      table[static_cast<size_t>(c)] = static_cast<unsigned char>(c);
    } else if (c >= 'a' && c <= 'z') {
      table[static_cast<size_t>(c)] = static_cast<unsigned char>(c - 'a' + 'A');
    }
  }
  return table;
}();

// A word of up to eight characters as the bytes of one number, the first lowest.
constexpr uint64_t Packed(std::string_view word) {
  uint64_t packed = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    packed |= uint64_t{static_cast<unsigned char>(word[i])} << (8 * i);
  }
  return packed;
}

constexpr bool NoneLongerThanPacked() {
  for (std::string_view k : kRejectionKeywords)
    if (k.empty() || k.size() > kLongestRejectionKeyword) return false;
  return true;
}
static_assert(NoneLongerThanPacked());

// The keywords in a table of 128 slots, each at the top seven bits of its
// packed form times kSlotFactor, a factor that puts no two in one slot.
constexpr int kSlotBits = 7;
constexpr uint64_t SlotFactor() {
  for (uint64_t factor = 0x9E3779B97F4A7C15u;; factor += 0x6A09E667F3BCC90Au) {
    bool used[1 << kSlotBits] = {};
    bool apart = true;
    for (std::string_view k : kRejectionKeywords) {
      const uint64_t slot = (Packed(k) * factor) >> (64 - kSlotBits);
      apart = apart && !used[slot];
      used[slot] = true;
    }
    if (apart) return factor;
  }
}
constexpr uint64_t kSlotFactor = SlotFactor();
// An empty slot holds a number no word packs to (0xFF is no name character).
constexpr auto kRejectionSlots = [] {
  std::array<uint64_t, 1 << kSlotBits> slots{};
  slots.fill(~uint64_t{0});
  for (std::string_view k : kRejectionKeywords) {
    slots[static_cast<size_t>((Packed(k) * kSlotFactor) >> (64 - kSlotBits))] = Packed(k);
  }
  return slots;
}();

}  // namespace

std::span<const PatternMacro> PatternMacros() { return kMacros; }

std::span<const ScanRule> ScanRules() { return kRules; }

std::string_view RuleName(Rule rule) {
  const int n = RuleNumber(rule);
  return n >= 1 && n <= kRuleCount ? kRules[static_cast<size_t>(n - 1)].name : "EndOfInput";
}

std::span<const std::string_view> RejectionKeywords() {
  return kRejectionKeywords;
}

bool IsRejectedAliasedItem(const char* text, int length) {
  // Rule 23's text starts with an ID, so its first word is the run of name
  // characters at the start. No keyword is longer than eight letters: the
  // word, upper-cased and packed into one number, has one slot to look in.
  uint64_t word = 0;
  for (int n = 0; n < length; ++n) {
    const unsigned char upper = kUpperNameChar[static_cast<unsigned char>(text[n])];
    if (upper == 0) break;
    if (n == kLongestRejectionKeyword) return false;
    word |= uint64_t{upper} << (8 * n);
  }
  return kRejectionSlots[static_cast<size_t>((word * kSlotFactor) >> (64 - kSlotBits))] == word;
}

}  // namespace vorn
