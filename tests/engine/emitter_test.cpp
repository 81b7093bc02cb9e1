// Emitter primitives: column, tab and line bookkeeping, forced and unforced
// line ends, and the in-place text routines.
#include <gtest/gtest.h>

#include <string>

#include "engine/emitter.h"
#include "engine/engine_state.h"
#include "engine/output_sink.h"

namespace vorn {
namespace {

// A run that writes into a string.
class EmitterTest : public ::testing::Test {
 protected:
  std::string Written() {
    sink_.Flush();
    return written_;
  }

  std::string written_;
  StringOutput output_{written_};
  OutputSink sink_{output_, false};
  FormatRequest request_;
  FormatResult result_;
  FormatRun run_{request_, sink_, result_};
  EngineState& engineState = run_.engineState;
};

TEST_F(EmitterTest, TabCountsTabWidthColumns) {
  EmitText(run_, "\tx");
  EXPECT_EQ(engineState.column, 9);
  EXPECT_FALSE(engineState.lastWasBlank);
  EXPECT_EQ(engineState.lastChar, 'x');
}

TEST_F(EmitterTest, LineBreaksInsideATextAreCounted) {
  EmitText(run_, "abc");
  EmitText(run_, "a\nbc\n\tde");
  EXPECT_EQ(engineState.lineCount, 2);
  EXPECT_EQ(engineState.column, 3 + 7);  // the tab after the last break counts 8
  EmitText(run_, "x\n");
  EXPECT_EQ(engineState.column, 0);
  EXPECT_TRUE(engineState.lastWasBlank);
}

TEST_F(EmitterTest, NewLineEndsEveryLineWithOneBlank) {
  EmitNewLine(run_, true);   // at the very start lastChar is NUL: a blank first
  EmitNewLine(run_, false);  // right after a break: nothing
  EmitText(run_, "a\t");
  EmitNewLine(run_, false);  // after a tab: no blank added
  EmitNewLine(run_, true);   // an empty line holds one blank
  EXPECT_EQ(Written(), " \na\t\n \n");
  EXPECT_EQ(engineState.lineCount, 3);
}

TEST_F(EmitterTest, EnsureBlankAddsNoSecondBlank) {
  EmitText(run_, "a");
  EnsureBlank(run_);
  EnsureBlank(run_);
  EmitBlanks(run_, 0);
  EmitBlanks(run_, -3);
  EmitText(run_, "b");
  EXPECT_EQ(Written(), "a b");
  EXPECT_EQ(engineState.column, 3);
}

TEST_F(EmitterTest, KeywordLongerThanItsFieldUnderRightAlignment) {
  run_.options.alignment = 2;
  run_.currentContext.StartClause(0, 6, 4);
  EmitKeyword(run_, "ORDER BY", true);
  EmitKeyword(run_, "FROM", true);
  EXPECT_EQ(Written(), "ORDER BY  \n  FROM    ");
}

struct TextCase {
  const char* name;
  int (*routine)(char*, int, int32_t keywordCase);
  int keywordCase;
  std::string input;
  std::string expected;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class TextRoutineTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TextRoutineTest, RewritesInPlace) {
  const TextCase& c = GetParam();
  std::string text = c.input;
  const int length = c.routine(text.data(), static_cast<int>(text.size()), c.keywordCase);
  EXPECT_EQ(text.substr(0, static_cast<size_t>(length)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Routines, TextRoutineTest,
    ::testing::Values(TextCase{"Upper", ApplyKeywordCase, 0, "Select \xE9x", "SELECT \xE9X"},
                      TextCase{"Unchanged", ApplyKeywordCase, 1, "Select", "Select"},
                      TextCase{"Lower", ApplyKeywordCase, 2, "SeLECT", "select"},
                      TextCase{"OutOfRangeIsLower", ApplyKeywordCase, 7, "SELECT", "select"},
                      TextCase{"Collapse", [](char* t, int n, int32_t) { return CollapseBlanks(t, n); }, 0, "  t1 \t x ,", "t1 x ,"},
                      TextCase{"CollapseKeepsOneTrailingBlank", [](char* t, int n, int32_t) { return CollapseBlanks(t, n); }, 0, "a\n\n", "a "},
                      TextCase{"Strip", [](char* t, int n, int32_t) { return StripBlanks(t, n); }, 0, "a . b", "a.b"},
                      TextCase{"StripAllSix", [](char* t, int n, int32_t) { return StripBlanks(t, n); }, 0, ": \t\n\r\v\fh", ":h"},
                      TextCase{"StripKeepsNul", [](char* t, int n, int32_t) { return StripBlanks(t, n); }, 0, std::string("a \0b", 4),
                               std::string("a\0b", 3)},
                      // Long names: blanks found past whole words of eight bytes.
                      TextCase{"StripLongName", [](char* t, int n, int32_t) { return StripBlanks(t, n); }, 0,
                               "customer_orders\n . order_line_items", "customer_orders.order_line_items"},
                      TextCase{"StripInTheLastByte", [](char* t, int n, int32_t) { return StripBlanks(t, n); }, 0,
                               "abcdefghijklmnop\t", "abcdefghijklmnop"},
                      TextCase{"StripAfterHighByte", [](char* t, int n, int32_t) { return StripBlanks(t, n); }, 0,
                               "abc\xE9" "defghijk -> l", "abc\xE9" "defghijk->l"},
                      TextCase{"StripNone", [](char* t, int n, int32_t) { return StripBlanks(t, n); }, 0,
                               "abcdefgh_ijklmnop_q", "abcdefgh_ijklmnop_q"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every length around the word-at-a-time paths (NothingToStrip's too), with
// each white-space byte (and a high byte, which those paths flag too) at
// every position.
TEST(StripBlanksTest, AgreesWithByteByByteAtEveryLengthAndPosition) {
  const std::string six(" \t\n\r\v\f", 6);
  for (int c = 0; c < 256; ++c) {
    const bool expected = six.find(static_cast<char>(c)) != std::string::npos;
    ASSERT_EQ(IsWhiteSpace(static_cast<char>(c)), expected) << c;
  }
  for (int length = 0; length <= 20; ++length) {
    for (int at = -1; at < length; ++at) {
      for (char odd : std::string(" \t\n\r\v\f\xE9\x01")) {
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i);
        if (at >= 0) text[static_cast<size_t>(at)] = odd;
        std::string expected;
        for (char ch : text)
          if (six.find(ch) == std::string::npos) expected += ch;
        std::string work = text;
        const int n = StripBlanks(work.data(), length);
        ASSERT_EQ(work.substr(0, static_cast<size_t>(n)), expected)
            << "length " << length << " at " << at << " byte " << int(odd);
        // The inline test may leave a name to StripBlanks, but never pass
        // one that holds white space; a plain name of 4 to 16 bytes it passes.
        const bool passed = emit::NothingToStrip(text.data(), length);
        if (passed) {
          ASSERT_EQ(text, expected) << "length " << length << " at " << at << " byte " << int(odd);
        }
        if (at < 0 && length >= 4 && length <= 16) {
          ASSERT_TRUE(passed) << "length " << length;
        }
      }
    }
  }
}

// Blanks collapsed past the words that need nothing: every text of up to
// eight bytes over letters, a blank, a tab and a control byte, and longer
// ones whose first change lies past whole words.
TEST(CollapseBlanksTest, AgreesWithByteByByte) {
  const auto byByte = [](const std::string& text) {
    std::string out;
    size_t i = 0;
    while (i < text.size() && IsWhiteSpace(text[i])) ++i;
    while (i < text.size()) {
      if (IsWhiteSpace(text[i])) {
        while (i < text.size() && IsWhiteSpace(text[i])) ++i;
        out += ' ';
      } else {
        out += text[i++];
      }
    }
    return out;
  };
  const std::string alphabet("a 	", 4);
  const auto check = [&](const std::string& text) {
    std::string work = text;
    const int n = CollapseBlanks(work.data(), static_cast<int>(work.size()));
    ASSERT_EQ(work.substr(0, static_cast<size_t>(n)), byByte(text)) << '"' << text << '"';
  };
  for (size_t length = 0; length <= 8; ++length) {
    size_t count = 1;
    for (size_t i = 0; i < length; ++i) count *= alphabet.size();
    for (size_t code = 0; code < count; ++code) {
      std::string text;
      for (size_t i = 0, c = code; i < length; ++i, c /= alphabet.size()) text += alphabet[c % 4];
      check(text);
    }
  }
  for (const char* tail : {"", " ", "  ", "\n", " x", "\t\ty", " \xE9 z", "\xE9\xE9 q  r"}) {
    for (size_t words = 0; words <= 20; ++words) {
      check(std::string(words, 'w') + " " + tail);
      check(std::string(words, '\xC3') + tail);
      check("a b " + std::string(words, 'w') + tail);
    }
  }
}

// The word- and block-at-a-time searches: every length around their load
// sizes, with a tab, a line feed or one of their neighbours at every
// position.
TEST(HoldsTabOrLineFeedTest, AgreesWithByteByByteAtEveryLengthAndPosition) {
  for (int length = 0; length <= 40; ++length) {
    for (int at = -1; at < length; ++at) {
      for (char odd : std::string("\t\n\x08\x0B\x89\x8A\x00\r", 8)) {
        std::string text;
        for (int i = 0; i < length; ++i) text += static_cast<char>('a' + i);
        if (at >= 0) text[static_cast<size_t>(at)] = odd;
        const bool expected = text.find_first_of(std::string("\t\n")) != std::string::npos;
        ASSERT_EQ(emit::HoldsTabOrLineFeed(text), expected)
            << "length " << length << " at " << at << " byte " << int(odd);
        ASSERT_EQ(LongTextHoldsTabOrLineFeed(text), expected)
            << "length " << length << " at " << at << " byte " << int(odd);
      }
    }
  }
}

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
