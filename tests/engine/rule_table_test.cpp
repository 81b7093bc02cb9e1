// The rule table and its automaton: rejection test, single-character cover,
// and the compiler's handling of the notation.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/rule_compiler.h"
#include "engine/rules.h"
#include "engine/scanner.h"

namespace vorn {
namespace {

TEST(RuleTableTest, RejectionComparesTheFirstWordIgnoringCase) {
  struct Case {
    const char* text;
    bool rejected;
  } cases[] = {
      {"select a,", true},      {"SeLeCt a,", true},   {"ORDER BY,", true},
      {"group\t\nby ,", true},  {"of x,", true},        {"union all,", true},
      {"selectx a,", false},    {"sel a,", false},      {"a select,", false},
      {"like x,", false},       {"as1 b,", false},      {"_as b,", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRejectedAliasedItem(c.text, static_cast<int>(std::strlen(c.text))),
              c.rejected)
        << c.text;
  }
  // The length bounds the word: "as" of "ASC x," is no whole word.
  EXPECT_TRUE(IsRejectedAliasedItem("AS", 2));
  EXPECT_FALSE(IsRejectedAliasedItem("ASC x,", 6));
  // Every keyword, in lower case, and with one more name character; a word
  // of nine letters that starts with the longest one.
  for (std::string_view keyword : RejectionKeywords()) {
    std::string lower(keyword);
    for (char& ch : lower) ch = static_cast<char>(ch - 'A' + 'a');
    const std::string item = lower + " x,";
    const std::string longer = lower + "s x,";
    EXPECT_TRUE(IsRejectedAliasedItem(item.data(), static_cast<int>(item.size()))) << item;
    EXPECT_FALSE(IsRejectedAliasedItem(longer.data(), static_cast<int>(longer.size()))) << longer;
  }
  EXPECT_FALSE(IsRejectedAliasedItem("distincts x,", 12));
  EXPECT_FALSE(IsRejectedAliasedItem("", 0));
}

TEST(RuleTableTest, EveryConditionMatchesEverySingleByte) {
  // What keeps the matching loop from running out of rules: from each start
  // state every byte, NUL included, leads to a state that accepts a rule of
  // the condition (or rule 38).
  const Automaton& a = ScannerAutomaton();
  const auto rules = ScanRules();
  for (int condition = 0; condition < kStartConditionCount; ++condition) {
    for (int byte = 0; byte < 256; ++byte) {
      int cls = byte == 0 ? a.nulClass : a.byteClass[byte];
      int to = a.Next(a.startState[condition], cls);
      ASSERT_LT(a.acceptBegin[to], a.acceptBegin[to + 1]) << condition << " " << byte;
      int rule = a.acceptList[a.acceptBegin[to]];
      int ruleCondition = rules[rule - 1].condition;
      EXPECT_TRUE(ruleCondition == condition || ruleCondition == kAllConditions)
          << "condition " << condition << " byte " << byte << " rule " << rule;
    }
  }
}

TEST(RuleTableTest, BuildTimeTablesAreWhatTheCompilerMakesOfTheRuleTable) {
  // The engine runs on the tables that the build generated; a rule table or
  // compiler that changed without them being generated again shows here.
  const Automaton& built = ScannerAutomaton();
  const Automaton now = CompileRules(ScanRules(), PatternMacros());
  EXPECT_EQ(built.classCount, now.classCount);
  EXPECT_EQ(built.rowShift, now.rowShift);
  EXPECT_EQ(built.stateCount, now.stateCount);
  EXPECT_EQ(built.firstAcceptState, now.firstAcceptState);
  EXPECT_EQ(built.firstStopState, now.firstStopState);
  EXPECT_EQ(built.jamState, now.jamState);
  EXPECT_EQ(built.nulClass, now.nulClass);
  EXPECT_EQ(built.byteClass, now.byteClass);
  EXPECT_EQ(built.startState, now.startState);
  EXPECT_EQ(built.next, now.next);
  EXPECT_EQ(built.acceptBegin, now.acceptBegin);
  EXPECT_EQ(built.acceptList, now.acceptList);
}

TEST(RuleTableTest, StateNumbersTellAcceptingAndStopStatesApart) {
  // The matching loop knows a state accepts, or stops the match, by its
  // number alone.
  const Automaton& a = ScannerAutomaton();
  for (int s = 0; s < a.stateCount; ++s) {
    bool accepts = a.acceptBegin[s] < a.acceptBegin[s + 1];
    bool stops = true;
    for (int c = 1; c < a.classCount; ++c) stops = stops && a.Next(s, c) == a.jamState;
    EXPECT_EQ(accepts, s >= a.firstAcceptState && s != a.jamState) << s;
    EXPECT_EQ(stops, s >= a.firstStopState) << s;
  }
}

TEST(RuleTableTest, CompilerFoldsLettersAndPrefersLowerNumbers) {
  const ScanRule rules[] = {
      {Rule{1}, "Word", 0, "'ab' | [x-z]+"},
      {Rule{2}, "Name", 0, "LETTER+"},
      {Rule{3}, "Other", 0, "[^a-z]"},
  };
  const PatternMacro macros[] = {{"LETTER", "[a-z]"}};
  Automaton a = CompileRules(rules, macros);
  auto run = [&](const char* text) {
    int state = a.startState[0];
    for (const char* p = text; *p; ++p) {
      state = a.Next(state, a.byteClass[static_cast<unsigned char>(*p)]);
    }
    std::string accepted;
    for (int i = a.acceptBegin[state]; i < a.acceptBegin[state + 1]; ++i) {
      accepted += std::to_string(a.acceptList[i]);
    }
    return accepted;
  };
  EXPECT_EQ(run("AB"), "12");
  EXPECT_EQ(run("aBc"), "2");
  EXPECT_EQ(run("XyZ"), "12");
  EXPECT_EQ(run("@"), "3");
  EXPECT_EQ(run("A"), "2");  // [^a-z] excludes the capitals too
  EXPECT_EQ(run("a@"), "");
  EXPECT_EQ(a.Next(a.startState[0], kEndOfBufferClass), kEndOfBufferTarget);

  const ScanRule bad[] = {{Rule{1}, "Bad", 0, "'a' NOPE"}};
  EXPECT_THROW(CompileRules(bad, macros), PatternError);
  const ScanRule unclosed[] = {{Rule{1}, "Bad", 0, "( 'a'"}};
  EXPECT_THROW(CompileRules(unclosed, macros), PatternError);
}

}  // namespace
}  // namespace vorn
