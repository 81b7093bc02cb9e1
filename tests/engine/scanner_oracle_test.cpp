// The scanner against a slow oracle on random texts. The oracle translates
// each rule pattern to a std::regex and, at every position, tries the
// remaining text's prefixes from the longest down and the rules of the
// condition in ascending order, skipping rule 23's rejected matches: the
// choice the automaton must reproduce.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "engine/rules.h"
#include "engine/scanner.h"
#include "tests/engine/scan_tokens.h"
#include "tests/engine/test_inputs.h"

namespace vorn {
namespace {

// The rule notation of rules.h as an ECMAScript pattern.
std::string ToRegex(std::string_view pattern) {
  // Quoted text in the notation is literal, so these characters get a backslash on the way out:
  // '**' becomes \*\*, while '->' passes unchanged.
  static const std::string kSpecial = "^$\\.*+?()[]{}|";
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    char c = pattern[i];
    if (c == ' ') {
      ++i;
    } else if (c == '\'') {
      // Relies on the closing quote being there. A backslash hands over the character after it, so
      // \' adds a quote instead of ending the literal.
      for (++i; pattern[i] != '\''; ++i) {
        char l = pattern[i];
        if (l == '\\') l = pattern[++i];
        if (kSpecial.find(l) != std::string::npos) out += '\\';
        out += l;
      }
      ++i;
    } else if (c == '[') {
      size_t end = i + 1;
      while (pattern[end] != ']') end += pattern[end] == '\\' ? 2 : 1;
      std::string_view set = pattern.substr(i, end + 1 - i);
      // Only this exact spelling is replaced; [\s\S] takes any char whether or not char is signed.
      if (set == R"([\x00-\xFF])") {
        out += R"([\s\S])";
      } else {
        for (size_t k = 0; k < set.size(); ++k) {
          if (set[k] == '\\' && set[k + 1] == '\'') continue;  // \' is '
          out += set[k];
        }
      }
      i = end + 1;
    } else if (c == '(') {
      out += "(?:";
      ++i;
    } else if (c == ')' || c == '|' || c == '*' || c == '+' || c == '?') {
      out += c;
      ++i;
    } else {
      size_t end = i;
      while (end < pattern.size() && (std::isalpha(static_cast<unsigned char>(pattern[end])) ||
                                      pattern[end] == '_')) {
        ++end;
      }
      std::string_view name = pattern.substr(i, end - i);
      bool found = false;
      for (const PatternMacro& macro : PatternMacros()) {
        if (macro.name == name) {
          // The group keeps a macro's alternatives together and lets a following operator cover
          // all of it: LETTER+ with LETTER as [a-z] becomes (?:[a-z])+. Macros may name other
          // macros, but not themselves, or the recursion would not end.
          out += "(?:" + ToRegex(macro.pattern) + ")";
          found = true;
        }
      }
      EXPECT_TRUE(found) << name;
      i = end;
    }
  }
  return out;
}

using testing::Tokens;

Tokens OracleScan(const std::string& text, int condition) {
  // Compiled once, in table order; the lookup below needs rule n at index n - 1.
  static const std::vector<std::regex> regexes = [] {
    std::vector<std::regex> list;
    for (const ScanRule& rule : ScanRules()) {
      list.emplace_back(ToRegex(rule.pattern), std::regex::ECMAScript | std::regex::icase);
    }
    return list;
  }();
  Tokens tokens;
  size_t pos = 0;
  while (pos < text.size()) {
    bool found = false;
    // Stops at length 1, so an empty match is never taken and pos moves forward with each token.
    for (size_t length = text.size() - pos; length > 0 && !found; --length) {
      for (const ScanRule& rule : ScanRules()) {
        if (rule.condition != condition && rule.condition != kAllConditions) continue;
        auto first = text.begin() + static_cast<std::ptrdiff_t>(pos);
        auto last = first + static_cast<std::ptrdiff_t>(length);
        // The whole prefix has to match, so the order of alternatives inside a pattern cannot
        // shorten a token.
        if (!std::regex_match(first, last, regexes[RuleNumber(rule.rule) - 1])) continue;
        std::string match(first, last);
        // A refused match such as "select x," first goes to the later rules at the same nine
        // characters, then to prefixes of eight and fewer.
        if (rule.rule == Rule::kAliasedItem &&
            IsRejectedAliasedItem(match.data(), static_cast<int>(match.size()))) {
          continue;
        }
        tokens.push_back({rule.rule, match});
        pos += length;
        found = true;
        break;
      }
    }
    if (!found) {
      ADD_FAILURE() << "no rule at " << pos;
      // Without this the outer loop would try the same position for ever.
      break;
    }
  }
  return tokens;
}

Tokens Scan(const std::string& text, int condition, size_t block) {
  testing::StringScanInput input(text, block);
  Tokens tokens;
  // Returning 0 at the end of input ends the run and is the result expected from RunScanner below.
  // No start condition is changed here, so one condition holds for the whole text, as in the
  // oracle.
  auto record = [&tokens](Rule rule) {
    if (IsEndOfInput(rule)) return 0;
    tokens.push_back({rule, std::string(scan::tokenText, scan::tokenLength)});
    return scan::kContinue;
  };
  // Points at a local, so it is good for this call only; input and condition are both set before
  // the scanner runs.
  scan::scanInput = &input;
  scan::SetStartCondition(condition);
  EXPECT_EQ(scan::RunScanner(scan::ActionOf(record)), 0);
  return tokens;
}

// A failed ASSERT leaves the test at once, possibly with movedRows false; the destructor restores
// it for later tests.
struct ScannerOracleTest : ::testing::Test {
  ~ScannerOracleTest() override { scan::movedRows = true; }
};

TEST_F(ScannerOracleTest, RandomTextsScanAsTheOracleSays) {
  // Pieces are joined without separators, so neighbours can merge: "/" and "*" open a comment,
  // "select" and "x" make one name.
  static const char* const kPieces[] = {
      "select", "from", "order", "by", "group", "as", "exec", "sql", "insert",
      "into", "where", "current", "of", "union", "like", "create", "unique",
      "index", "begin", "declare", "section", "e", "x", "A1", "$_", "1", "5",
      ".", "->", "-", ">", " ", "  ", "\n", "\t", "\v", ",", "(", ")", "+", "*",
      "/", "'", "\"", "\\", ":", "!", "=", "<", "|", ";", "[", "@", "#",
      "/*", "*/", "**", ", ", "a b,", "select x,", "by y,",
  };
  // The fixed seed repeats the same texts on each run with a given standard library.
  std::mt19937 random(20240601);
  std::uniform_int_distribution<size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> count(1, 14);
  for (int condition : {SQL, DETECT, HOST}) {
    for (int n = 0; n < 500; ++n) {
      std::string text;
      for (int k = count(random); k > 0; --k) text += kPieces[piece(random)];
      SCOPED_TRACE(text);
      Tokens expected = OracleScan(text, condition);
      // The loop over its moved rows and over the automaton's own.
      for (bool moved : {true, false}) {
        scan::movedRows = moved;
        ASSERT_EQ(Scan(text, condition, SIZE_MAX), expected)
            << "condition " << condition << ", moved rows " << moved;
        ASSERT_EQ(Scan(text, condition, 1), expected)
            << "condition " << condition << ", moved rows " << moved;
      }
    }
  }
}

}  // namespace
}  // namespace vorn
