// The rule table of the scanner and rule 23's rejection test.
#include "engine/rules.h"

#include <array>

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
    {1, "DetectComment", DETECT, kComment},
    {2, "DetectString", DETECT, kString},
    {3, "DetectExecSql", DETECT, R"('EXEC' WS+ 'SQL')"},
    // The character after the blanks belongs to the match: with one blank
    // before "(" this fails, with two it matches.
    {4, "DetectKeyword", DETECT,
     R"(( 'CREATE' | 'FROM' | 'SELECT' | 'UPDATE' | 'WHERE' ) WS+ [^(])"},
    {5, "DetectInsertInto", DETECT, R"('INSERT' WS+ 'INTO')"},
    {6, "DetectSpace", DETECT, R"(WS+)"},
    {7, "DetectOther", DETECT, R"(ANY)"},

    // HOST: host-program text between embedded statements.
    {8, "HostDeclareSection", HOST,
     R"('EXEC' WS+ 'SQL' WS+ ( 'BEGIN' | 'END' ) WS+ 'DECLARE' WS+ 'SECTION')"},
    {9, "HostExecSql", HOST, R"('EXEC' WS+ 'SQL')"},
    {10, "HostChar", HOST, R"(ANY)"},

    // SQL: the text being formatted.
    {11, "Comment", SQL, kSqlComment},
    {12, "SubquerySelect", SQL, R"('(' WS* 'SELECT')"},
    {13, "Select", SQL, R"('SELECT')"},
    {14, "StatementHead", SQL,
     R"('CREATE' WS+ ( 'INDEX' | 'TABLE' | 'UNIQUE' WS+ 'INDEX' | 'VIEW' ))"
     R"( | 'DELETE' WS+ 'FROM' | 'INSERT' WS+ 'INTO')"},
    {15, "ClauseHead", SQL,
     R"('CURSOR' WS+ 'FOR' | 'FOR' WS+ 'UPDATE' | 'GROUP' WS+ 'BY')"
     R"( | 'ORDER' WS+ 'BY' | 'WHERE' WS+ 'CURRENT' WS+ 'OF')"},
    {16, "StatementVerb", SQL,
     R"('COMMIT' | 'CREATE' | 'DECLARE' | 'DROP' | 'FETCH' | 'GRANT')"
     R"( | 'MODIFY' | 'ROLLBACK' | 'UPDATE')"},
    {17, "ClauseKeyword", SQL,
     R"('FROM' | 'HAVING' | 'INTO' | 'ON' | 'SET' | 'VALUES' | 'WHERE')"},
    {18, "UnionKeyword", SQL, R"('UNION')"},
    {19, "AndOr", SQL, R"('AND' | 'OR')"},
    {20, "ObjectKeyword", SQL,
     R"('DISTINCT' | 'INDEX' | 'TABLE' | 'UNIQUE' | 'VIEW')"},
    {21, "OperatorKeyword", SQL,
     R"('ALL' | 'ANY' | 'AS' | 'ASC' | 'BETWEEN' | 'CONTAINS' | 'DESC')"
     R"( | 'EXISTS' | 'IN' | 'LIKE' | 'NOT' | 'NULL' | 'SOME' | 'TO')"},
    {22, "HostVariable", SQL, R"(':' WS* QNAME)"},
    // An item and its alias; the action rejects it when the first word is a
    // keyword of the rejection list, and the scanner falls back to shorter
    // prefixes.
    {23, "AliasedItem", SQL, R"(ID WS+ ID WS* ',')"},
    {24, "Identifier", SQL, R"(QNAME)"},
    {25, "StringLiteral", SQL, kString},
    {26, "Whitespace", SQL, R"(WS+)"},
    {27, "Number", SQL,
     R"(( DIGIT+ ( '.' DIGIT* )? | '.' DIGIT+ ) ( 'E' [+\-]? DIGIT+ )?)"},
    {28, "OuterJoinMark", SQL, R"('(' WS* '+' WS* ')')"},
    {29, "TwoCharOperator", SQL,
     R"('!=' | '>=' | '^=' | '-=' | '->' | '<=' | '<>' | '||')"},
    {30, "OneCharOperator", SQL, R"([!%&?~*+\-./:<=>^|])"},
    {31, "OpenParen", SQL, R"('(')"},
    {32, "CloseParen", SQL, R"(')')"},
    {33, "Comma", SQL, R"(',')"},
    {34, "Semicolon", SQL, R"(';')"},
    {35, "Bracket", SQL, R"([\[\]{}])"},
    // Never chosen: rule 26 matches the same text and comes first.
    {36, "LineBreak", SQL, R"([\n\r])"},
    {37, "OtherChar", SQL, R"(ANY)"},

    // Active everywhere, always beaten by 7, 10 and 37; acts only in INITIAL.
    {38, "DefaultChar", kAllConditions, R"(ANY)"},
}};

constexpr std::array<std::string_view, 29> kRejectionKeywords{
    "AS",     "OF",     "SELECT",   "UPDATE", "FETCH",  "WHERE",
    "SET",    "HAVING", "TABLE",    "VALUES", "ON",     "INTO",
    "INSERT", "AND",    "OR",       "DISTINCT", "UNIQUE", "ALL",
    "ANY",    "EXISTS", "TO",       "CREATE", "INDEX",  "VIEW",
    "FROM",   "DELETE", "UNION",    "ORDER",  "GROUP",
};

bool IsIdChar(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
         (c >= '0' && c <= '9') || c == '$' || c == '_';
}

char ToUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

std::span<const PatternMacro> PatternMacros() { return kMacros; }

std::span<const ScanRule> ScanRules() { return kRules; }

std::span<const std::string_view> RejectionKeywords() {
  return kRejectionKeywords;
}

bool IsRejectedAliasedItem(const char* text, int length) {
  // Rule 23's text starts with an ID, so its first word is the run of name
  // characters at the start.
  int wordLength = 0;
  while (wordLength < length &&
         IsIdChar(static_cast<unsigned char>(text[wordLength]))) {
    ++wordLength;
  }
  for (std::string_view keyword : kRejectionKeywords) {
    if (static_cast<int>(keyword.size()) != wordLength) continue;
    int i = 0;
    while (i < wordLength && ToUpper(text[i]) == keyword[i]) ++i;
    if (i == wordLength) return true;
  }
  return false;
}

}  // namespace vorn
