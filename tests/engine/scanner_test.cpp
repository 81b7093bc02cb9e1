// Token streams of the scanner: rule choice (longest match, lowest number,
// rejection), the classification tokens of DETECT, and the buffer machinery
// (refills, the match limit, NUL bytes, restarts, failures).
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/rules.h"
#include "engine/scanner.h"
#include "tests/engine/scan_tokens.h"
#include "tests/engine/test_inputs.h"

namespace vorn {
namespace {

using testing::FailingScanInput;
using testing::StringScanInput;
using testing::Token;
using testing::Tokens;

// Records what the scanner hands to the actions. Rule 23 is rejected as the
// layout action does; end of input ends the run with 0 unless onEnd says
// otherwise; onToken may steer the scanner after a token was recorded.
struct Recorder {
  Tokens tokens;
  std::vector<int> endActions;
  bool nulAfterEveryToken = true;
  std::function<int(int rule)> onToken;
  std::function<int(int action)> onEnd;
};

thread_local Recorder* recorder = nullptr;

int RecordAction(int action) {
  Recorder& r = *recorder;
  if (action >= scan::kEndOfInputAction) {
    r.endActions.push_back(action);
    return r.onEnd ? r.onEnd(action) : 0;
  }
  if (scan::tokenText[scan::tokenLength] != '\0') r.nulAfterEveryToken = false;
  if (action == kRuleAliasedItem &&
      IsRejectedAliasedItem(scan::tokenText, scan::tokenLength)) {
    return scan::kReject;
  }
  r.tokens.push_back({action, std::string(scan::tokenText, scan::tokenLength)});
  return r.onToken ? r.onToken(action) : scan::kContinue;
}

// Runs the scanner the way a formatting run does: input and condition set,
// no restart before.
int Scan(ScanInput& input, int condition, Recorder& r) {
  scan::scanInput = &input;
  scan::SetStartCondition(condition);
  recorder = &r;
  return scan::RunScanner(RecordAction);
}

Tokens ScanText(const std::string& text, int condition = SQL,
                size_t maxBlock = SIZE_MAX) {
  StringScanInput input(text, maxBlock);
  Recorder r;
  EXPECT_EQ(Scan(input, condition, r), 0);
  EXPECT_TRUE(r.nulAfterEveryToken);
  return r.tokens;
}

Tokens WithoutBlanks(Tokens tokens) {
  std::erase_if(tokens, [](const Token& t) { return t.rule == kRuleWhitespace; });
  return tokens;
}

std::string Joined(const Tokens& tokens) {
  std::string text;
  for (const Token& t : tokens) text += t.text;
  return text;
}

class ScannerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previousSink_ = SetStatusSink([this](const char* text) { messages_.push_back(text); });
  }
  void TearDown() override { SetStatusSink(previousSink_); }

  std::vector<std::string> messages_;

 private:
  StatusSink previousSink_;
};

// ---------------------------------------------------------------------------
// Rule choice in SQL. Blanks (rule 26) are left out of the expected streams.

struct TokenCase {
  const char* label;
  std::string input;
  Tokens expected;
};

const TokenCase kSqlTokenCases[] = {
    {"statement", "select a, b from t where x = 1 and y = 2 order by a;",
     {{13, "select"}, {24, "a"}, {33, ","}, {24, "b"}, {17, "from"}, {24, "t"},
      {17, "where"}, {24, "x"}, {30, "="}, {27, "1"}, {19, "and"}, {24, "y"},
      {30, "="}, {27, "2"}, {15, "order by"}, {24, "a"}, {34, ";"}}},
    {"aliases and outer join",
     "SELECT DISTINCT a b, c FROM t1 x, t2 y WHERE x.id(+) = y.id;",
     {{13, "SELECT"}, {20, "DISTINCT"}, {23, "a b,"}, {24, "c"}, {17, "FROM"},
      {23, "t1 x,"}, {24, "t2"}, {24, "y"}, {17, "WHERE"}, {24, "x.id"},
      {28, "(+)"}, {30, "="}, {24, "y.id"}, {34, ";"}}},
    // Rejection falls back to the keyword or phrase at the start.
    {"rejected AS and select", "AS x, select x, y",
     {{21, "AS"}, {24, "x"}, {33, ","}, {13, "select"}, {24, "x"}, {33, ","},
      {24, "y"}}},
    {"item after phrase", "ORDER BY a DESC, b",
     {{15, "ORDER BY"}, {23, "a DESC,"}, {24, "b"}}},
    {"rejected phrase", "ORDER BY,", {{15, "ORDER BY"}, {33, ","}}},
    {"LIKE is not on the list", "LIKE x, y", {{23, "LIKE x,"}, {24, "y"}}},
    {"rejected TABLE", "TABLE x,", {{20, "TABLE"}, {24, "x"}, {33, ","}}},
    {"rejected UNIQUE", "UNIQUE INDEX,", {{20, "UNIQUE"}, {20, "INDEX"}, {33, ","}}},
    {"rejected OF falls back to a name", "OF x,", {{24, "OF"}, {24, "x"}, {33, ","}}},
    {"rejection ignores case", "sElEcT a,", {{13, "sElEcT"}, {24, "a"}, {33, ","}}},
    {"whole word only", "selectx a,", {{23, "selectx a,"}}},
    {"qualified name is no item", "t.c alias, d",
     {{24, "t.c"}, {24, "alias"}, {33, ","}, {24, "d"}}},
    // Names and host variables.
    {"points and arrows with blanks", "a . b->c", {{24, "a . b->c"}}},
    {"arrow with blanks", "a -> b", {{24, "a -> b"}}},
    {"split arrow", "a - > b", {{24, "a"}, {30, "-"}, {30, ">"}, {24, "b"}}},
    {"host variable with blank", ": h", {{22, ": h"}}},
    {"host variable after name", "x:y", {{24, "x"}, {22, ":y"}}},
    {"qualified host variable", ":h.x", {{22, ":h.x"}}},
    {"minus", "a-b", {{24, "a"}, {30, "-"}, {24, "b"}}},
    {"point across lines", "a\n.\nb", {{24, "a\n.\nb"}}},
    {"dollar and underscore", "$a_1 _b", {{24, "$a_1"}, {24, "_b"}}},
    // Numbers.
    {"number forms", "1.5e10 .5 1. 1.e5 12e5",
     {{27, "1.5e10"}, {27, ".5"}, {27, "1."}, {27, "1.e5"}, {27, "12e5"}}},
    {"exponent without digits", "1e", {{27, "1"}, {24, "e"}}},
    {"signed exponent without digits", "1E+", {{27, "1"}, {24, "E"}, {30, "+"}}},
    {"two points", "1.2.3", {{27, "1.2"}, {27, ".3"}}},
    {"point before exponent", ".e5", {{30, "."}, {24, "e5"}}},
    // Keyword boundaries: longest match, then the lowest number.
    {"longer name wins", "selected select_x", {{24, "selected"}, {24, "select_x"}}},
    {"sub-query select", "(selected", {{12, "(select"}, {24, "ed"}}},
    {"sub-query select across lines", "( \n select", {{12, "( \n select"}}},
    {"phrase ends at its last word", "ORDER BYX", {{15, "ORDER BY"}, {24, "X"}}},
    {"phrase with two blanks", "GROUP  BY", {{15, "GROUP  BY"}}},
    {"byte 0x80 is no letter", "select\x80", {{13, "select"}, {37, "\x80"}}},
    {"statement heads", "CREATE UNIQUE INDEX delete\tfrom insert into",
     {{14, "CREATE UNIQUE INDEX"}, {14, "delete\tfrom"}, {14, "insert into"}}},
    {"verb without its object", "create x", {{16, "create"}, {24, "x"}}},
    {"clause heads", "where current of cursor for for update",
     {{15, "where current of"}, {15, "cursor for"}, {15, "for update"}}},
    {"keyword rules", "union or between null values",
     {{18, "union"}, {19, "or"}, {21, "between"}, {21, "null"}, {17, "values"}}},
    // Operators and stray characters.
    {"two-character operators", "x!=y>=z^=w-=v",
     {{24, "x"}, {29, "!="}, {24, "y"}, {29, ">="}, {24, "z"}, {29, "^="},
      {24, "w"}, {29, "-="}, {24, "v"}}},
    {"concatenation", "a||b", {{24, "a"}, {29, "||"}, {24, "b"}}},
    {"double dash comment ends before its line break", "a--b 'c\nd",
     {{24, "a"}, {11, "--b 'c"}, {24, "d"}}},
    {"double dash comment at the end of the input", "--", {{11, "--"}}},
    {"double dash inside a string", "'a--b'", {{25, "'a--b'"}}},
    {"double dash inside a block comment", "/* -- */x", {{11, "/* -- */"}, {24, "x"}}},
    {"block comment inside a double dash comment", "-- /* x\n*/",
     {{11, "-- /* x"}, {30, "*"}, {30, "/"}}},
    {"one dash is an operator", "a-b", {{24, "a"}, {30, "-"}, {24, "b"}}},
    {"vertical tab is stray", "\v", {{37, "\v"}}},
    {"stray punctuation", "@#`", {{37, "@"}, {37, "#"}, {37, "`"}}},
    {"UTF-8 bytes are stray", "\xC3\xA9", {{37, "\xC3"}, {37, "\xA9"}}},
    {"outer join with blanks", "(+ ) ( + )", {{28, "(+ )"}, {28, "( + )"}}},
    {"punctuation", "()[]{};", {{31, "("}, {32, ")"}, {35, "["}, {35, "]"},
                                {35, "{"}, {35, "}"}, {34, ";"}}},
    // Comments and strings.
    {"comment closes after an odd run of stars", "/* a **/ b */ c",
     {{11, "/* a **/ b */"}, {24, "c"}}},
    {"comment with three stars", "/* a ***/", {{11, "/* a ***/"}}},
    {"no comment", "/***/", {{30, "/"}, {30, "*"}, {30, "*"}, {30, "*"}, {30, "/"}}},
    {"unclosed comment", "/* a", {{30, "/"}, {30, "*"}, {24, "a"}}},
    {"doubled quote is two strings", "'it''s'", {{25, "'it'"}, {25, "'s'"}}},
    {"unclosed quote", "'x", {{37, "'"}, {24, "x"}}},
    {"escaped quote inside", R"("a\"b")", {{25, R"("a\"b")"}}},
    {"escaped quote closes at the last", R"('a\' b)", {{25, R"('a\')"}, {24, "b"}}},
    {"string across lines", "'a\nb'", {{25, "'a\nb'"}}},
};

TEST_F(ScannerTest, SqlTokenStreams) {
  for (const TokenCase& c : kSqlTokenCases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(WithoutBlanks(ScanText(c.input)), c.expected) << testing::VisibleBytes(c.input);
  }
}

TEST_F(ScannerTest, BlanksAndConditions) {
  // Every blank character but the vertical tab is one run of rule 26.
  EXPECT_EQ(ScanText("a \t\f\r\nb"),
            (Tokens{{24, "a"}, {26, " \t\f\r\n"}, {24, "b"}}));
  // HOST copies characters one by one and knows no comments or strings.
  EXPECT_EQ(ScanText("EXEC SQL BEGIN DECLARE SECTION;", HOST),
            (Tokens{{8, "EXEC SQL BEGIN DECLARE SECTION"}, {10, ";"}}));
  EXPECT_EQ(ScanText("exec\n sql end  declare section", HOST),
            (Tokens{{8, "exec\n sql end  declare section"}}));
  EXPECT_EQ(ScanText("/*EXEC  SQL x", HOST),
            (Tokens{{10, "/"}, {10, "*"}, {9, "EXEC  SQL"}, {10, " "}, {10, "x"}}));
  // INITIAL has rule 38 only.
  EXPECT_EQ(ScanText("a ", INITIAL), (Tokens{{38, "a"}, {38, " "}}));
}

// ---------------------------------------------------------------------------
// DETECT: what the classification pass sees.

enum class Kind { kNone, kPure, kEmbedded };

Kind Classify(const Tokens& tokens) {
  Kind kind = Kind::kNone;
  for (const Token& t : tokens) {
    if (t.rule == 3) return Kind::kEmbedded;
    if (t.rule == 4 || t.rule == 5) kind = Kind::kPure;
  }
  return kind;
}

TEST_F(ScannerTest, ClassificationTokens) {
  struct Case {
    std::string input;
    Kind expected;
  } cases[] = {
      {"select * from t", Kind::kPure},
      {"int x; EXEC SQL SELECT a INTO :b FROM t;", Kind::kEmbedded},
      {"select * from t; exec\tsql", Kind::kEmbedded},
      {"EXECSQL", Kind::kNone},
      {"/* EXEC SQL */ x", Kind::kNone},
      {"'EXEC SQL' \"EXEC SQL\"", Kind::kNone},
      {"/* select a from b */", Kind::kNone},
      // Rule 4 swallows the slash, so the comment never opens.
      {"FROM /* EXEC SQL */", Kind::kEmbedded},
      {"SELECT (a)", Kind::kNone},
      {"SELECT  (a)", Kind::kPure},
      {"FROMAGE x", Kind::kNone},
      {"xfrom y", Kind::kPure},
      {"UPDATE t SET a = 1;", Kind::kPure},
      {"DROP TABLE t;", Kind::kNone},
      {"COMMIT;", Kind::kNone},
      {"insert\n\tinto t", Kind::kPure},
      {"/* unclosed select a from b", Kind::kPure},
      {"", Kind::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::VisibleBytes(c.input));
    Tokens tokens = ScanText(c.input, DETECT);
    EXPECT_EQ(Classify(tokens), c.expected);
    EXPECT_EQ(Joined(tokens), c.input);  // nothing skipped, nothing twice
  }
  EXPECT_EQ(ScanText("FROM /* EXEC SQL */", DETECT),
            (Tokens{{4, "FROM /"}, {7, "*"}, {6, " "}, {3, "EXEC SQL"}, {6, " "},
                    {7, "*"}, {7, "/"}}));
  EXPECT_EQ(ScanText("where  (", DETECT), (Tokens{{4, "where  "}, {7, "("}}));
}

// ---------------------------------------------------------------------------
// Buffer machinery.

// A text of every kind of token, long enough for several refills.
std::string MixedText(size_t size) {
  static const char* const kPieces[] = {
      "select a, b from t where x = 1 and y = 2 order by a;\n",
      "SELECT DISTINCT a b, c FROM t1 x, t2 y WHERE x.id(+) = y.id;\n",
      "/* a comment ** with stars */ 'a string' \"it\\\"s\" 1.5e10 .5\n",
      "x!=y>=z a . b->c :host\t(select 1) \x01\x80@",
  };
  std::string text;
  for (size_t i = 0; text.size() < size; ++i) text += kPieces[i % 4];
  return text;
}

TEST_F(ScannerTest, BlockSizesDoNotChangeTheTokens) {
  std::string text = MixedText(40000);
  Tokens whole = ScanText(text);
  EXPECT_EQ(Joined(whole), text);
  for (size_t block : {1, 2, 7, 4096, 8191}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(ScanText(text, SQL, block), whole);
  }
}

TEST_F(ScannerTest, TokensAcrossReadBoundaries) {
  // A string from byte 8,100 to 8,301 and a name from 16,370 on straddle the
  // ends of the first and second block reads.
  std::string text = std::string(8100, ' ') + "'" + std::string(200, 's') + "'";
  text += std::string(16370 - text.size(), ' ') + "abcdefghijklmnopqrstuvwxyz,";
  Tokens tokens = ScanText(text);
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[1], (Token{25, "'" + std::string(200, 's') + "'"}));
  EXPECT_EQ(tokens[3], (Token{24, "abcdefghijklmnopqrstuvwxyz"}));
  EXPECT_EQ(tokens[4], (Token{33, ","}));
}

TEST_F(ScannerTest, LongTokensUpToTheLimit) {
  // A match attempt may span 16,383 bytes. A string of that length ends in a
  // state that leads nowhere and needs no further read; one byte more and the
  // refill has no room.
  std::string literal10k = "'" + std::string(9998, 'x') + "'";
  EXPECT_EQ(ScanText(literal10k + " a"),
            (Tokens{{25, literal10k}, {26, " "}, {24, "a"}}));
  std::string literal16383 = "'" + std::string(16381, 'x') + "'";
  EXPECT_EQ(ScanText(literal16383), (Tokens{{25, literal16383}}));
  EXPECT_TRUE(messages_.empty());

  StringScanInput tooLong("'" + std::string(16382, 'x') + "'");
  Recorder r;
  EXPECT_EQ(Scan(tooLong, SQL, r), kScannerOverflow);
}

TEST_F(ScannerTest, OverflowEndsTheRunAndTheNextRunIsClean) {
  for (int condition : {SQL, DETECT}) {
    SCOPED_TRACE(condition);
    messages_.clear();
    StringScanInput unclosed("a = 'x" + std::string(20000, 'y'));
    Recorder r;
    EXPECT_EQ(Scan(unclosed, condition, r), kScannerOverflow);
    EXPECT_EQ(messages_, (std::vector<std::string>{
                             "input buffer overflow, can't enlarge buffer "
                             "because scanner uses REJECT"}));
    EXPECT_TRUE(r.endActions.empty());

    EXPECT_EQ(WithoutBlanks(ScanText("from t")), (Tokens{{17, "from"}, {24, "t"}}));
  }
}

TEST_F(ScannerTest, NulBytesAreStrayCharacters) {
  using namespace std::string_literals;
  struct Case {
    std::string input;
    int condition;
    Tokens expected;
  } cases[] = {
      {"\0"s, SQL, {{37, "\0"s}}},
      {"a\0b"s, SQL, {{24, "a"}, {37, "\0"s}, {24, "b"}}},
      {"/* a\0b */"s, SQL, {{11, "/* a\0b */"s}}},
      {"'\0'"s, SQL, {{25, "'\0'"s}}},
      {"\0\0"s, DETECT, {{7, "\0"s}, {7, "\0"s}}},
      {"x\0"s, HOST, {{10, "x"}, {10, "\0"s}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::VisibleBytes(c.input));
    EXPECT_EQ(ScanText(c.input, c.condition), c.expected);
    EXPECT_EQ(ScanText(c.input, c.condition, 1), c.expected);
  }
}

TEST_F(ScannerTest, TwoRunsReadOnlyTheirOwnInput) {
  StringScanInput first("select a");
  StringScanInput second("from b");
  Recorder r1;
  Recorder r2;
  EXPECT_EQ(Scan(first, SQL, r1), 0);
  // Once a read has found the end while a match was pending, the input is
  // not read again: the rest of the held text is matched without it.
  EXPECT_EQ(first.reads(), 2);
  EXPECT_EQ(Scan(second, SQL, r2), 0);
  EXPECT_EQ(WithoutBlanks(r2.tokens), (Tokens{{17, "from"}, {24, "b"}}));
  EXPECT_EQ(r2.endActions, (std::vector<int>{41}));
}

TEST_F(ScannerTest, RestartMidBufferReadsFromTheStart) {
  // As the classification pass does at EXEC SQL: rewind, restart, go on in
  // HOST. The rest of the held text is discarded.
  std::string text = "int x; EXEC SQL select 1;" + std::string(12000, 'z');
  StringScanInput input(text);
  Recorder r;
  r.onToken = [&](int rule) {
    if (rule == 3) {
      input.Rewind();
      scan::RestartScanner(&input);
      scan::SetStartCondition(HOST);
    }
    return scan::kContinue;
  };
  EXPECT_EQ(Scan(input, DETECT, r), 0);
  EXPECT_EQ(input.rewinds(), 1);
  EXPECT_EQ(r.endActions, (std::vector<int>{42}));
  auto restart = std::find(r.tokens.begin(), r.tokens.end(), Token{3, "EXEC SQL"});
  ASSERT_NE(restart, r.tokens.end());
  Tokens host(restart + 1, r.tokens.end());
  EXPECT_EQ(Joined(host), text);
  EXPECT_EQ(host[7], (Token{9, "EXEC SQL"}));
}

TEST_F(ScannerTest, RestartAtEndOfInputStartsTheNextPass) {
  StringScanInput input("select * from t");
  Recorder r;
  size_t firstPass = 0;
  r.onEnd = [&](int action) {
    if (action != 43) return 0;
    firstPass = r.tokens.size();
    input.Rewind();
    scan::RestartScanner(&input);
    scan::SetStartCondition(SQL);
    return scan::kContinue;
  };
  EXPECT_EQ(Scan(input, DETECT, r), 0);
  EXPECT_EQ(r.endActions, (std::vector<int>{43, 41}));
  EXPECT_EQ(WithoutBlanks(Tokens(r.tokens.begin() + firstPass, r.tokens.end())),
            (Tokens{{13, "select"}, {30, "*"}, {17, "from"}, {24, "t"}}));
}

TEST_F(ScannerTest, EmptyInputEndsAtOnce) {
  for (int condition : {SQL, HOST, DETECT}) {
    StringScanInput input("");
    Recorder r;
    EXPECT_EQ(Scan(input, condition, r), 0);
    EXPECT_TRUE(r.tokens.empty());
    EXPECT_EQ(r.endActions, (std::vector<int>{scan::kEndOfInputAction + condition}));
    EXPECT_EQ(input.reads(), 1);
  }
}

TEST_F(ScannerTest, ActionResultEndsTheRunAndTheNextRunGoesOn) {
  StringScanInput input("a b c");
  Recorder r;
  r.onToken = [](int rule) { return rule == 24 ? 7 : scan::kContinue; };
  EXPECT_EQ(Scan(input, SQL, r), 7);
  EXPECT_EQ(Scan(input, SQL, r), 7);
  r.onToken = nullptr;
  EXPECT_EQ(Scan(input, SQL, r), 0);
  EXPECT_EQ(r.tokens, (Tokens{{24, "a"}, {26, " "}, {24, "b"}, {26, " "}, {24, "c"}}));
}

TEST_F(ScannerTest, FailedReadEndsTheRun) {
  FailingScanInput failing("select a;");
  Recorder r;
  EXPECT_EQ(Scan(failing, SQL, r), kScannerReadFailed);
  EXPECT_EQ(messages_, (std::vector<std::string>{"input in flex scanner failed"}));
  EXPECT_EQ(WithoutBlanks(r.tokens), (Tokens{{13, "select"}, {24, "a"}, {34, ";"}}));
  EXPECT_TRUE(r.endActions.empty());
  EXPECT_EQ(WithoutBlanks(ScanText("from t")), (Tokens{{17, "from"}, {24, "t"}}));
}

TEST_F(ScannerTest, EachThreadHasItsOwnScanner) {
  std::string a = MixedText(30000);
  std::string b = "select x, y from t where z = 1;\n";
  while (b.size() < 30000) b += b;
  Tokens expectedA = ScanText(a);
  Tokens expectedB = ScanText(b);
  Tokens gotA, gotB;
  std::thread ta([&] { gotA = ScanText(a, SQL, 5); });
  std::thread tb([&] { gotB = ScanText(b, SQL, 3); });
  ta.join();
  tb.join();
  EXPECT_EQ(gotA, expectedA);
  EXPECT_EQ(gotB, expectedB);
}

// ---------------------------------------------------------------------------
// DumpTokens.

std::string Dump(const std::string& text, int* result) {
  char* data = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&data, &size);
  StringScanInput input(text);
  *result = DumpTokens(input, out);
  std::fclose(out);
  std::string dumped(data, size);
  std::free(data);
  return dumped;
}

TEST_F(ScannerTest, DumpTokensWritesOneEscapedLinePerToken) {
  int result = -1;
  static const char kInput[] = "x\t'\\'\r\n\x01\xff\0select a,b";
  std::string dumped = Dump(std::string(kInput, sizeof kInput - 1), &result);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(dumped,
            "24\tx\n"
            "26\t\\t\n"
            "25\t'\\\\'\n"
            "26\t\\r\\n\n"
            "37\t\\x01\n"
            "37\t\\xff\n"
            "37\t\\x00\n"
            "13\tselect\n"
            "26\t \n"
            "24\ta\n"
            "33\t,\n"
            "24\tb\n");
}

TEST_F(ScannerTest, DumpTokensReportsOverflow) {
  int result = 0;
  Dump("/*" + std::string(17000, '*'), &result);
  EXPECT_EQ(result, kScannerOverflow);
}

}  // namespace
}  // namespace vorn
