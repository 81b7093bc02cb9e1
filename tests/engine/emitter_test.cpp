// Emitter primitives: column, tab and line bookkeeping, forced and unforced
// line ends, and the in-place text routines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/emitter.h"
#include "engine/engine_state.h"
#include "engine/output_sink.h"

namespace vorn {
namespace {

class EmitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    file_ = std::tmpfile();
    ASSERT_NE(file_, nullptr);
    sink_ = new OutputSink(file_, false);
    engineState.outputFile = sink_;
  }
  void TearDown() override {
    delete sink_;
    engineState.outputFile = nullptr;
    std::fclose(file_);
    ResetEngine();
    formatOptions = FormatOptions{};
  }
  std::string Written() {
    sink_->Flush();
    std::string text;
    std::rewind(file_);
    for (int c; (c = std::fgetc(file_)) != EOF;) text += static_cast<char>(c);
    return text;
  }

  FILE* file_ = nullptr;
  OutputSink* sink_ = nullptr;
};

TEST_F(EmitterTest, TabCountsTabWidthColumns) {
  EmitText("\tx");
  EXPECT_EQ(engineState.column, 9);
  EXPECT_FALSE(engineState.lastWasBlank);
  EXPECT_EQ(engineState.lastChar, 'x');
}

TEST_F(EmitterTest, LineBreaksInsideATextAreCounted) {
  EmitText("abc");
  EmitText("a\nbc\n\tde");
  EXPECT_EQ(engineState.lineCount, 2);
  EXPECT_EQ(engineState.column, 3 + 7);  // the tab after the last break counts 8
  EmitText("x\n");
  EXPECT_EQ(engineState.column, 0);
  EXPECT_TRUE(engineState.lastWasBlank);
}

TEST_F(EmitterTest, NewLineEndsEveryLineWithOneBlank) {
  EmitNewLine(true);   // at the very start lastChar is NUL: a blank first
  EmitNewLine(false);  // right after a break: nothing
  EmitText("a\t");
  EmitNewLine(false);  // after a tab: no blank added
  EmitNewLine(true);   // an empty line holds one blank
  EXPECT_EQ(Written(), " \na\t\n \n");
  EXPECT_EQ(engineState.lineCount, 3);
}

TEST_F(EmitterTest, EnsureBlankAddsNoSecondBlank) {
  EmitText("a");
  EnsureBlank();
  EnsureBlank();
  EmitBlanks(0);
  EmitBlanks(-3);
  EmitText("b");
  EXPECT_EQ(Written(), "a b");
  EXPECT_EQ(engineState.column, 3);
}

TEST_F(EmitterTest, KeywordLongerThanItsFieldUnderRightAlignment) {
  formatOptions.alignment = 2;
  currentContext.StartClause(0, 6, 4);
  EmitKeyword("ORDER BY", true);
  EmitKeyword("FROM", true);
  EXPECT_EQ(Written(), "ORDER BY  \n  FROM    ");
}

struct TextCase {
  const char* name;
  int (*routine)(char*, int);
  int keywordCase;
  std::string input;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextRoutineTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRoutineTest, RewritesInPlace) {
  const TextCase& c = GetParam();
  formatOptions.keywordCase = c.keywordCase;
  std::string text = c.input;
  const int length = c.routine(text.data(), static_cast<int>(text.size()));
  EXPECT_EQ(text.substr(0, static_cast<size_t>(length)), c.expected);
  formatOptions = FormatOptions{};
}

INSTANTIATE_TEST_SUITE_P(
    Routines, TextRoutineTest,
    ::testing::Values(TextCase{"Upper", ApplyKeywordCase, 0, "Select \xE9x", "SELECT \xE9X"},
                      TextCase{"Unchanged", ApplyKeywordCase, 1, "Select", "Select"},
                      TextCase{"Lower", ApplyKeywordCase, 2, "SeLECT", "select"},
                      TextCase{"OutOfRangeIsLower", ApplyKeywordCase, 7, "SELECT", "select"},
                      TextCase{"Collapse", CollapseBlanks, 0, "  t1 \t x ,", "t1 x ,"},
                      TextCase{"CollapseKeepsOneTrailingBlank", CollapseBlanks, 0, "a\n\n", "a "},
                      TextCase{"Strip", StripBlanks, 0, "a . b", "a.b"},
                      TextCase{"StripAllSix", StripBlanks, 0, ": \t\n\r\v\fh", ":h"},
                      TextCase{"StripKeepsNul", StripBlanks, 0, std::string("a \0b", 4),
                               std::string("a\0b", 3)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BoundedStackTest, HoldsExactly1024) {
  BoundedStack<int32_t> stack;
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(stack.Push(i), 0);
  EXPECT_EQ(stack.Push(5000), -1);
  EXPECT_EQ(Top(stack), 1023);
  int32_t value = 77;
  for (int i = 0; i < 1024; ++i) ASSERT_EQ(stack.Pop(value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(stack.Pop(value), -1);
  EXPECT_EQ(value, 0);  // a refused pop leaves the destination alone
  EXPECT_EQ(Top(stack), -1);
}

TEST(BoundedStackTest, ContextCopiesCarryTheirIndentStack) {
  LayoutContext context;
  context.StartClause(0, 6, 4);
  context.StartClause(12, 6, 4);
  BoundedStack<LayoutContext> saved;
  saved.Push(context);
  context.indentStack.Pop();
  context.StartClause(-1, 0, 0);
  ASSERT_EQ(saved.Pop(context), 0);
  EXPECT_EQ(context.keywordColumn, 12);
  EXPECT_EQ(context.indentStack.Size(), 2);
  EXPECT_EQ(Top(context.indentStack), 22);
}

}  // namespace
}  // namespace vorn
