// The scanner's shortcuts for silent and joined rules: passing over silent
// matches and handing runs of one-character joined matches over as one must
// leave every other match, the end of input and the result as the plain
// matching loop has them, at any read block size and across refills.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/rule_actions.h"
#include "engine/rule_compiler.h"
#include "engine/rules.h"
#include "engine/scanner.h"
#include "tests/engine/test_inputs.h"

namespace vorn {
namespace {

using testing::StringScanInput;

struct Seen {
  Rule rule;
  std::string text;
  friend bool operator==(const Seen&, const Seen&) = default;
};

struct Run {
  std::vector<Seen> matches;  // joined matches split into characters
  Rule endAction{};
  int result = 0;
  bool nulAfterEveryMatch = true;
};

Run Scan(const std::string& text, int condition, size_t block, RuleSet silentRules,
         RuleSet joinedRules) {
  StringScanInput input(text, block);
  Run r;
  auto record = [&](Rule action) {
    if (IsEndOfInput(action)) {
      r.endAction = action;
      return 0;
    }
    if (scan::tokenText[scan::tokenLength] != '\0') r.nulAfterEveryMatch = false;
    std::string text(scan::tokenText, static_cast<size_t>(scan::tokenLength));
    if (Contains(silentRules, action)) {
      ADD_FAILURE() << "silent rule " << RuleNumber(action) << " reached the action";
    }
    if (Contains(joinedRules, action)) {
      for (char c : text) r.matches.push_back({action, std::string(1, c)});
    } else {
      r.matches.push_back({action, text});
    }
    return scan::kContinue;
  };
  scan::RestartScanner(&input);
  scan::SetStartCondition(condition);
  r.result = silentRules || joinedRules
                 ? scan::RunScanner(scan::ActionOf(record), silentRules, joinedRules)
                 : scan::RunScanner(scan::ActionOf(record));
  scan::scanInput = nullptr;
  return r;
}

// The plain loop's matches without the silent ones.
std::vector<Seen> Audible(std::vector<Seen> matches, RuleSet silentRules) {
  std::erase_if(matches, [&](const Seen& m) { return Contains(silentRules, m.rule); });
  return matches;
}

// With the classification filter 32 positions at a time (where the
// processor has that) and 16.
void ExpectSameAsPlainLoop(const std::string& text, int condition, size_t block) {
  SCOPED_TRACE("condition " + std::to_string(condition) + ", block " + std::to_string(block) +
               ", " + std::to_string(text.size()) + " bytes");
  Run plain = Scan(text, condition, block, 0, 0);
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wide" : "narrow");
    scan::wideFilter = wide;
    Run fast = Scan(text, condition, block, kSilentRules, kJoinedRules);
    scan::wideFilter = true;
    EXPECT_EQ(fast.result, plain.result);
    EXPECT_EQ(fast.endAction, plain.endAction);
    EXPECT_TRUE(fast.nulAfterEveryMatch);
    ASSERT_EQ(fast.matches.size(), Audible(plain.matches, kSilentRules).size());
    EXPECT_TRUE(fast.matches == Audible(plain.matches, kSilentRules));
  }
}

class ScannerShortcutTest : public ::testing::Test {};

TEST_F(ScannerShortcutTest, HandPickedTextsInClassificationAndHostText) {
  const std::string blocks(8190, 'x');
  const std::vector<std::string> texts = {
      "",
      "x",
      "E",
      "EXEC SQL SELECT a FROM t;",
      "int main() { EXEC\n\tSQL select 1; exe sq EXECSQL }",
      "EXEC SQL BEGIN DECLARE SECTION; int x; EXEC SQL END DECLARE SECTION;",
      "SELECT(a) selected fromage update\twhere  x insert into",
      "'a string with EXEC SQL' /* EXEC SQL */ \"q\\\"EXEC SQL\"",
      std::string("a\0b\0\0EXEC SQL\0x", 16),
      "line\r\nline\rline\n\n  \t\f\v end",
      blocks + "EXEC SQL x;",         // the keyword across the first refill
      blocks + "EE" + blocks + "xx",  // one-character runs up to the buffer end
      std::string(20000, 'q'),        // a run longer than a read block
      std::string(16383, ' ') + "SELECT x",
      std::string(16384, ' '),        // one match over the limit
      "x" + std::string(16384, ' '),  // the same after the first refill
      "x" + std::string(9000, '\n') + "EXEC SQL",  // a run of blanks across a refill
      "'" + std::string(17000, 'z'),  // an open string over the limit
  };
  for (const std::string& text : texts) {
    for (int condition : {DETECT, HOST}) {
      for (size_t block : {size_t{1}, size_t{5}, SIZE_MAX})
        ExpectSameAsPlainLoop(text, condition, block);
    }
  }
}

TEST_F(ScannerShortcutTest, RandomTexts) {
  const std::vector<std::string> pieces = {
      "EXEC", "SQL", "exec", "sql", " ", "  ", "\n", "\t", "SELECT", "FROM", "WHERE", "CREATE",
      "UPDATE", "INSERT", "INTO", "BEGIN", "END", "DECLARE", "SECTION", "(", ")", "'", "\"",
      "\\", "/*", "*/", "*", "/", "e", "s", "x", "7", ";", std::string(1, '\0'), "\r", "\xC3\xA9"};
  std::mt19937 random(20261222);
  for (int i = 0; i < 300; ++i) {
    std::string text;
    int count = static_cast<int>(random() % 60);
    for (int k = 0; k < count; ++k) text += pieces[random() % pieces.size()];
    size_t block = 1 + random() % 9;
    for (int condition : {DETECT, HOST}) {
      ExpectSameAsPlainLoop(text, condition, block);
      ExpectSameAsPlainLoop(text, condition, SIZE_MAX);
    }
  }
}

// Every word at every place of a 16-byte block, up to the end of the input
// and across the first refill, after and before text that is passed over.
TEST_F(ScannerShortcutTest, WordsAtEveryPlaceOfABlock) {
  const std::vector<std::string> words = {
      "SELECT x",       "sElEcT(",   "exec sql",     "ExEc\t\nSqL", "Insert  Into",
      "CREATE\n",       "wHERE (",   "from  (",      "update",       "/* c */",
      "/*/",            "'s'",       "\"d\\\"\"",    "'open",        std::string("\0", 1),
      std::string("S\0E", 3), " \t\n  \r\n\f", std::string(" \0  ", 4),
      std::string(45, ' ') + "'", "\n" + std::string(70, '\t'), "'a\\' where x' from y",
      "\"q\\\" select x\" from y", std::string("'a\0b select x' '", 17),
      std::string("/* \0 from x */", 15), "'" + std::string(50, 'v') + "\\' update q",
      "/*" + std::string(41, '*') + "/ where x", "'abc\\"};
  std::string filler;
  while (filler.size() < 8300) filler += "tab_le, a.b = c + 1 ";
  std::vector<size_t> before;
  for (size_t n = 0; n <= 40; ++n) before.push_back(n);
  for (size_t n = 8192 - 24; n <= 8192 + 4; ++n) before.push_back(n);
  for (const std::string& word : words) {
    for (size_t n : before) {
      for (size_t after : {size_t{0}, size_t{1}, size_t{19}}) {
        const std::string text = filler.substr(0, n) + word + filler.substr(3, after);
        ExpectSameAsPlainLoop(text, DETECT, SIZE_MAX);
      }
    }
  }
  ExpectSameAsPlainLoop(filler + "EXEC SQL" + filler, DETECT, 7);
}

// Whether the automaton's match at b followed by c and d is b alone, with a
// silent rule: b leads to a state whose lowest rule is silent, and c to one
// that accepts nothing and cannot go on with d.
bool SilentSingle(int condition, RuleSet silentRules, unsigned char b, unsigned char c,
                  unsigned char d) {
  const Automaton& dfa = ScannerAutomaton();
  if (b == 0 || c == 0 || d == 0) return false;  // the full path's
  const int x = dfa.Next(dfa.startState[condition], dfa.byteClass[b]);
  if (x == kEndOfBufferTarget || dfa.acceptBegin[x] == dfa.acceptBegin[x + 1]) return false;
  if (!((silentRules >> dfa.acceptList[dfa.acceptBegin[x]]) & 1)) return false;
  const int y = dfa.Next(x, dfa.byteClass[c]);
  if (y == dfa.jamState) return true;
  if (y == kEndOfBufferTarget || dfa.acceptBegin[y] != dfa.acceptBegin[y + 1]) return false;
  return dfa.Next(y, dfa.byteClass[d]) == dfa.jamState;
}

// Whether b, c and d start a run of blanks as the filter takes it: b and c
// lead to silent states, the second keeping itself on d when d may go on
// the run (goesOn) and stopping there when not.
bool SilentRun(int condition, RuleSet silentRules, unsigned char b, unsigned char c,
               unsigned char d, bool goesOn) {
  const Automaton& dfa = ScannerAutomaton();
  auto silent = [&](int state) {
    return state != kEndOfBufferTarget && dfa.acceptBegin[state] != dfa.acceptBegin[state + 1] &&
           ((silentRules >> dfa.acceptList[dfa.acceptBegin[state]]) & 1) != 0;
  };
  const int x = dfa.Next(dfa.startState[condition], dfa.byteClass[b]);
  if (!silent(x)) return false;
  const int y = dfa.Next(x, dfa.byteClass[c]);
  if (!silent(y)) return false;
  return dfa.Next(y, dfa.byteClass[d]) == (goesOn ? y : dfa.jamState);
}

// The filter (16 positions at a time and 32) may stop at positions that
// need not go the full path, never pass over one that must; it passes over
// runs of blanks, which are taken whole where it stops.
TEST_F(ScannerShortcutTest, BlockFilterStopsWhereverTheFullPathIsNeeded) {
  // The classification pass's sets, and those of a look that records all
  // but blanks and single characters.
  const std::vector<std::pair<RuleSet, RuleSet>> ruleSets = {
      {kSilentRules, kJoinedRules},
      {kSilentRules, 0},
      {0, kJoinedRules},
      {Rules({Rule::kDetectSpace, Rule::kDetectOther}), 0}};
  for (const auto& [silent, joined] : ruleSets) {
    for (int condition = 0; condition < kStartConditionCount; ++condition) {
      if (!scan::ProbeSkip(condition, silent, joined, 'x', 'x', 'x').filter) continue;
      int missed = 0;
      for (unsigned b = 0; b < 256; ++b) {
        for (unsigned c = 0; c < 256; ++c) {
          if (scan::ProbeSkip(condition, silent, joined, b, c, 'x').tablesPassOver) continue;
          for (unsigned d = 0; d < 256; ++d) {
            if (SilentSingle(condition, silent, b, c, d)) continue;
            const scan::SkipProbe probe = scan::ProbeSkip(condition, silent, joined, b, c, d);
            if (probe.flagged && probe.flaggedWide) continue;
            if (probe.runs && d != 0 &&
                SilentRun(condition, silent, b, c, d,
                          scan::ProbeSkip(condition, silent, joined, c, d, 'x').runs)) {
              continue;
            }
            if (++missed <= 5) {
              ADD_FAILURE() << "condition " << condition << ": bytes " << b << ", " << c << ", "
                            << d << " passed over";
            }
          }
        }
      }
      EXPECT_EQ(missed, 0) << "condition " << condition;
    }
  }
  // The classification pass and the look have a filter, and it passes over
  // common text.
  ASSERT_TRUE(scan::ProbeSkip(DETECT, kSilentRules, kJoinedRules, 'x', 'x', 'x').filter);
  EXPECT_TRUE(scan::ProbeSkip(DETECT, ruleSets.back().first, 0, 'x', 'x', 'x').filter);
  auto probe = [](std::string_view three) {
    return scan::ProbeSkip(DETECT, kSilentRules, kJoinedRules, three[0], three[1], three[2]);
  };
  const std::vector<std::string> stops = {"SEL", "sEl", "exe", "Ins", "/*x", "'xx", "\"xx",
                                          "uPd", "whe", "Fro", "cRe", std::string("a\0b", 3),
                                          std::string("  \0", 3)};
  for (const std::string& three : stops) {
    EXPECT_TRUE(probe(three).flagged && probe(three).flaggedWide) << three;
  }
  const std::vector<std::string> passes = {"abc", " xy", "s e", "e(x", "int", "ext",  "*/x",
                                           "x,y", "9.5", "sea", "\xC3\xA9x", "  x", "\n\tx"};
  for (const std::string& three : passes) {
    EXPECT_FALSE(probe(three).flagged || probe(three).flaggedWide) << three;
  }
  // Runs of blanks are passed over as their match where they end in the buffer.
  EXPECT_TRUE(probe("  x").runs);
  EXPECT_TRUE(probe("\n\tx").runs);
  EXPECT_FALSE(probe("ab ").runs);
}

}  // namespace
}  // namespace vorn
