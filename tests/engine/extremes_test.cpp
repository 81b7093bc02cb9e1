// Extreme option values, preset columns and line lengths: the column
// arithmetic saturates instead of overflowing, and the text around stays as
// it is. The sanitizer build (scripts/test-sanitize) turns any overflow here
// into a failure.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/engine_invariants.h"
#include "tests/support/engine_run.h"
#include "tests/support/visible_text.h"

namespace vorn {
namespace {

using testing::Format;
using testing::EngineRun;
using testing::SameText;

// The run's text is the input's (engine_invariants.h), keyword case aside.
std::string Broken(const std::string& input, const EngineRun& run) {
  return testing::CheckRun(input, 0, LineEnds::kFromInput, run);
}

std::string Repeat(const std::string& text, size_t times) {
  std::string all;
  all.reserve(text.size() * times);
  for (size_t i = 0; i < times; ++i) all += text;
  return all;
}

struct ExtremeCase {
  const char* name;
  FormatOptions options;
  int presetColumn;
  std::string input;
  std::string expected;
};

void PrintTo(const ExtremeCase& c, std::ostream* os) { *os << c.name; }

// Each input is chosen so that the extreme column it reaches is never
// written out as indentation (that would be two billion blanks).
const ExtremeCase kExtremeCases[] = {
    // The item column passes the 32-bit range: keyword end + interval.
    {"HugeInterval", {.newLineAfterSelect = 1, .interval = INT_MAX}, 0, "SELECT /* c */",
     "SELECT \n/* c */\n"},
    // Keyword end = start indent + keyword length; every alignment's lead.
    {"HugeStartIndentLeft", {.startIndent = INT_MAX}, INT_MAX, "SELECT /* c */",
     "SELECT /* c */\n"},
    {"HugeStartIndentCenter", {.alignment = 1, .startIndent = INT_MAX}, INT_MAX, "SELECT /* c */",
     "SELECT /* c */\n"},
    {"HugeStartIndentRight", {.alignment = 2, .startIndent = INT_MAX}, INT_MAX, "SELECT /* c */",
     "SELECT /* c */\n"},
    {"MostNegativeIntervalAndStartIndent",
     {.alignment = 1, .interval = INT_MIN, .startIndent = INT_MIN}, 0, "SELECT a", "SELECT a"},
    // The preset column plus the first keyword; the items then wrap.
    {"HugePresetColumn", {}, INT_MAX, "select a from t;",
     "SELECT \n          a \nFROM      t; \n \n"},
    // No wrapping: a token written as it stands past the top column clamps
    // it, so FROM still breaks its line.
    {"HugePresetColumnNoWrap", {.wrapLines = 0}, INT_MAX - 3, "abcdef from t", "abcdef \nFROM t"},
    // Tab expansion: tabs times (tabWidth - 1).
    {"HugeTabWidth", {.tabWidth = INT_MAX}, 0, "EXEC SQL COMMIT;\t\tx",
     "EXEC SQL \nCOMMIT    ; \n\t\tx"},
    {"MostNegativeTabWidth", {.tabWidth = INT_MIN}, 0, "EXEC SQL COMMIT;\t\tx",
     "EXEC SQL \nCOMMIT    ; \n\t\tx"},
    {"ManyWideTabs", {.tabWidth = 1 << 20}, 0, "EXEC SQL COMMIT;" + std::string(4096, '\t') + "x",
     "EXEC SQL \nCOMMIT    ; \n" + std::string(4096, '\t') + "x"},
};

class ExtremeValueTest : public ::testing::TestWithParam<ExtremeCase> {};

TEST_P(ExtremeValueTest, ColumnsSaturate) {
  const ExtremeCase& c = GetParam();
  const EngineRun run = Format(c.input, c.options, c.presetColumn);
  EXPECT_EQ(run.result, kFormatDone);
  EXPECT_TRUE(SameText(c.expected, run.output));
}

INSTANTIATE_TEST_SUITE_P(Extremes, ExtremeValueTest, ::testing::ValuesIn(kExtremeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// At the default options a host line of 2^28 tabs counts 2^31 columns.
TEST(ExtremeLineTest, HostLineOfTwoTo28Tabs) {
  const size_t tabs = size_t{1} << 28;
  const std::string head = "EXEC SQL COMMIT;";
  const EngineRun run = Format(head + std::string(tabs, '\t') + "x");
  EXPECT_EQ(run.result, kFormatDone);
  const std::string formattedHead = "EXEC SQL \nCOMMIT    ; \n";
  ASSERT_EQ(run.output.size(), formattedHead.size() + tabs + 1);
  EXPECT_EQ(run.output.compare(0, formattedHead.size(), formattedHead), 0);
  EXPECT_EQ(run.output.find_first_not_of('\t', formattedHead.size()), run.output.size() - 1);
  EXPECT_EQ(run.output.back(), 'x');
}

// Nesting far past the 1,024 entries of the stacks: the pushes beyond are
// refused, and the text comes through whole.
TEST(ExtremeInputTest, TenThousandNestedParentheses) {
  const size_t depth = 10000;
  // Each nested SELECT indents its lines further (up to the stack limit), so
  // the output runs to some 100 MB.
  const std::string inputs[] = {
      "select a from t where " + std::string(depth, '(') + "x = 1" + std::string(depth, ')') + ";",
      "select " + Repeat("(select ", depth) + "1" + std::string(depth, ')') + ";",
  };
  for (const std::string& input : inputs) {
    const EngineRun run = Format(input);
    EXPECT_EQ(run.result, kFormatDone);
    EXPECT_EQ(Broken(input, run), "");
  }
}

// 100 MB of statements with no line break: nothing quadratic in the line's
// length, no column overflow, the text whole.
TEST(ExtremeInputTest, HundredMegabyteLine) {
  const std::string statement =
      "select a, b c, 'x;y' from t where x in (select d from u where e = 1) and f = :g; ";
  const std::string input = Repeat(statement, 100'000'000 / statement.size());
  const EngineRun run = Format(input);
  EXPECT_EQ(run.result, kFormatDone);
  EXPECT_EQ(Broken(input, run), "");
}

}  // namespace
}  // namespace vorn
