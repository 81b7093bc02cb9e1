// Parsing --lines and counting lines: the edges decide what is formatted.
#include <gtest/gtest.h>

#include "cli/line_range.h"

namespace vorn::cli {
namespace {

TEST(LineRange, Parses) {
  struct Case {
    const char* text;
    std::optional<std::pair<int64_t, int64_t>> range;
  } cases[] = {
      {"2:5", {{2, 5}}}, {"1:1", {{1, 1}}}, {"0:3", {}},  {"3:2", {}}, {"2", {}},
      {"2:", {}},        {":2", {}},        {"a:b", {}}, {"-1:2", {}}, {"2:5x", {}},
      {" 2:5", {}},
  };
  for (const Case& c : cases) {
    auto r = ParseLineRange(c.text);
    ASSERT_EQ(r.has_value(), c.range.has_value()) << c.text;
    if (r) {
      EXPECT_EQ(std::make_pair(r->first, r->last), *c.range) << c.text;
    }
  }
}

TEST(LineRange, CountsALastLineWithoutABreak) {
  EXPECT_EQ(LineCount(""), 0);
  EXPECT_EQ(LineCount("a"), 1);
  EXPECT_EQ(LineCount("a\n"), 1);
  EXPECT_EQ(LineCount("a\n\nb"), 3);
}

// What the formatter is handed: from the first non-blank character of line
// A to the end of line B, at that character's column; a result without a
// last line break gets one, so that the next line stays a line.
TEST(LineRange, HandsTheRangeAtItsColumn) {
  std::string part;
  int32_t column = -1;
  auto format = [&](const std::string& p, int32_t c, LineEnds, std::string& out) {
    part = p;
    column = c;
    out = "X";
    return kFormatDone;
  };
  std::string out;
  ASSERT_EQ(FormatLines("a\n \tb c\nd\ne", {2, 3}, format, out), kFormatDone);
  EXPECT_EQ(part, "b c\nd\n");
  EXPECT_EQ(column, 2);
  EXPECT_EQ(out, "a\n \tX\ne");
  ASSERT_EQ(FormatLines("a\nb", {2, 2}, format, out), kFormatDone);
  EXPECT_EQ(out, "a\nX");
}

}  // namespace
}  // namespace vorn::cli
