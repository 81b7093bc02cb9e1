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
using enum Rule;

// Records what the scanner hands to the actions and why it failed. End of
// input ends the run with 0 unless onEnd says otherwise; onToken may steer
// the scanner after a token was recorded.
struct Recorder {
  // Filled across runs: a recorder passed to Scan again appends, which the tests that stop and
  // resume a run rely on.
  Tokens tokens;
  // Kept apart from tokens, because an end action has no text and would otherwise mix into the
  // expected streams.
  std::vector<Rule> endActions;
  std::vector<StatusKind> failures;
  bool nulAfterEveryToken = true;  // but those of plain rules
  // Rules whose tokens come without a NUL after them. Scan copies the set into the action when it
  // is called, so it has to be filled before that.
  RuleSet plain = 0;
  // Runs after the token has been stored, and its result becomes the action's result. Left empty,
  // the run goes on.
  std::function<int(Rule rule)> onToken;
  // Receives the end action of the condition that ended. Returning kContinue instead of 0 keeps
  // the run going, which makes sense only after the input was rewound and the scanner restarted.
  std::function<int(Rule action)> onEnd;

  // End of input is sorted out first and returns before the token text is looked at, so neither
  // the NUL check nor the token list sees it.
  int operator()(Rule action) {
    if (IsEndOfInput(action)) {
      endActions.push_back(action);
      return onEnd ? onEnd(action) : 0;
    }
    // Looks at the byte just behind the token. For plain rules that byte may be the next character
    // of the input, so they are left out.
    if (!Contains(plain, action) && scan::tokenText[scan::tokenLength] != '\0')
      nulAfterEveryToken = false;
    // Copied by length, not up to a NUL: a token may contain NUL bytes itself, and a plain one has
    // no terminator to stop at. The copy also outlives the scanner's moving on.
    tokens.push_back({action, std::string(scan::tokenText, scan::tokenLength)});
    return onToken ? onToken(action) : scan::kContinue;
  }
};

// Runs the scanner the way a formatting run does: input and condition set,
// no restart before.
int Scan(ScanInput& input, int condition, Recorder& r, RuleSet joinedRules = 0) {
  // Only the input pointer changes here; text still held from an earlier run is matched first.
  // This lets a test stop a run and go on with a second call.
  scan::scanInput = &input;
  scan::SetStartCondition(condition);
  scan::Action action = scan::ActionOf(r);
  // The first parameter is the context that ActionOf took from r, so the cast back to Recorder
  // holds only as long as the action is built from a Recorder.
  action.failed = [](void* recorder, StatusKind why) {
    static_cast<Recorder*>(recorder)->failures.push_back(why);
  };
  action.plainRules = r.plain;
  // The silent set is 0, so silent matches are not passed over and reach the recorder; with
  // joinedRules at its default of 0, runs of single characters are not merged either.
  return scan::RunScanner(action, 0, joinedRules);
}

Tokens ScanText(const std::string& text, int condition = SQL,
                size_t maxBlock = SIZE_MAX) {
  // For inputs expected to scan cleanly to their end. The checks are EXPECTs, so the tokens
  // gathered so far are still returned and the caller's comparison shows where a stream went
  // wrong.
  StringScanInput input(text, maxBlock);
  Recorder r;
  EXPECT_EQ(Scan(input, condition, r), 0);
  EXPECT_TRUE(r.failures.empty());
  EXPECT_TRUE(r.nulAfterEveryToken);
  return r.tokens;
}

Tokens WithoutBlanks(Tokens tokens) {
  // Removes only the blanks of the SQL condition. Blanks in DETECT and HOST come under other rules
  // (kDetectSpace, kHostChar) and would stay.
  std::erase_if(tokens, [](const Token& t) { return t.rule == kWhitespace; });
  return tokens;
}

// Puts the token texts back together. In a run without silent rules the result must equal the
// input, so a lost or repeated byte shows up whatever rules were chosen.
std::string Joined(const Tokens& tokens) {
  std::string text;
  for (const Token& t : tokens) text += t.text;
  return text;
}

// The fixture does not restart the scanner, and neither does Scan. A test that left a run stopped
// halfway would pass its held text on to the next test on the same thread.
class ScannerTest : public ::testing::Test {};

// ---------------------------------------------------------------------------
// Rule choice in SQL. Blanks (rule 26) are left out of the expected streams.

struct TokenCase {
  // Shown by SCOPED_TRACE when a case fails, as the table has no other key.
  const char* label;
  std::string input;
  // Must not list kWhitespace, since the test strips it from the actual stream only.
  Tokens expected;
};

// Many cases turn on the aliased item: name, blanks, name and comma in one token. In "a b, c" the
// match is "a b,", while the last item has no comma and stays a plain name. If the first word is
// on the rejection list, the long match is given up for the next best: "AS x," yields the keyword
// "AS", then "x" and ",". "OF x," yields a mere name, since no keyword rule takes "OF". Elsewhere
// the longest match backs up: "1e" has no exponent digits, so "1" is a number and "e" a name.
const TokenCase kSqlTokenCases[] = {
    {"statement", "select a, b from t where x = 1 and y = 2 order by a;",
     {{kSelect, "select"}, {kIdentifier, "a"}, {kComma, ","}, {kIdentifier, "b"},
      {kClauseKeyword, "from"}, {kIdentifier, "t"}, {kClauseKeyword, "where"}, {kIdentifier, "x"},
      {kOneCharOperator, "="}, {kNumber, "1"}, {kAndOr, "and"}, {kIdentifier, "y"},
      {kOneCharOperator, "="}, {kNumber, "2"}, {kClauseHead, "order by"}, {kIdentifier, "a"},
      {kSemicolon, ";"}}},
    {"aliases and outer join",
     "SELECT DISTINCT a b, c FROM t1 x, t2 y WHERE x.id(+) = y.id;",
     {{kSelect, "SELECT"}, {kObjectKeyword, "DISTINCT"}, {kAliasedItem, "a b,"}, {kIdentifier, "c"},
      {kClauseKeyword, "FROM"}, {kAliasedItem, "t1 x,"}, {kIdentifier, "t2"}, {kIdentifier, "y"},
      {kClauseKeyword, "WHERE"}, {kIdentifier, "x.id"}, {kOuterJoinMark, "(+)"},
      {kOneCharOperator, "="}, {kIdentifier, "y.id"}, {kSemicolon, ";"}}},
    // Rejection falls back to the keyword or phrase at the start.
    {"rejected AS and select", "AS x, select x, y",
     {{kOperatorKeyword, "AS"}, {kIdentifier, "x"}, {kComma, ","}, {kSelect, "select"},
      {kIdentifier, "x"}, {kComma, ","}, {kIdentifier, "y"}}},
    {"item after phrase", "ORDER BY a DESC, b",
     {{kClauseHead, "ORDER BY"}, {kAliasedItem, "a DESC,"}, {kIdentifier, "b"}}},
    {"rejected phrase", "ORDER BY,", {{kClauseHead, "ORDER BY"}, {kComma, ","}}},
    {"LIKE is not on the list", "LIKE x, y", {{kAliasedItem, "LIKE x,"}, {kIdentifier, "y"}}},
    {"rejected TABLE", "TABLE x,", {{kObjectKeyword, "TABLE"}, {kIdentifier, "x"}, {kComma, ","}}},
    {"rejected UNIQUE", "UNIQUE INDEX,",
     {{kObjectKeyword, "UNIQUE"}, {kObjectKeyword, "INDEX"}, {kComma, ","}}},
    {"rejected OF falls back to a name", "OF x,",
     {{kIdentifier, "OF"}, {kIdentifier, "x"}, {kComma, ","}}},
    {"rejection ignores case", "sElEcT a,",
     {{kSelect, "sElEcT"}, {kIdentifier, "a"}, {kComma, ","}}},
    {"whole word only", "selectx a,", {{kAliasedItem, "selectx a,"}}},
    {"qualified name is no item", "t.c alias, d",
     {{kIdentifier, "t.c"}, {kIdentifier, "alias"}, {kComma, ","}, {kIdentifier, "d"}}},
    // Names and host variables.
    {"points and arrows with blanks", "a . b->c", {{kIdentifier, "a . b->c"}}},
    {"arrow with blanks", "a -> b", {{kIdentifier, "a -> b"}}},
    {"split arrow", "a - > b",
     {{kIdentifier, "a"}, {kOneCharOperator, "-"}, {kOneCharOperator, ">"}, {kIdentifier, "b"}}},
    {"host variable with blank", ": h", {{kHostVariable, ": h"}}},
    {"host variable after name", "x:y", {{kIdentifier, "x"}, {kHostVariable, ":y"}}},
    {"qualified host variable", ":h.x", {{kHostVariable, ":h.x"}}},
    {"minus", "a-b", {{kIdentifier, "a"}, {kOneCharOperator, "-"}, {kIdentifier, "b"}}},
    {"point across lines", "a\n.\nb", {{kIdentifier, "a\n.\nb"}}},
    {"dollar and underscore", "$a_1 _b", {{kIdentifier, "$a_1"}, {kIdentifier, "_b"}}},
    // Numbers.
    {"number forms", "1.5e10 .5 1. 1.e5 12e5",
     {{kNumber, "1.5e10"}, {kNumber, ".5"}, {kNumber, "1."}, {kNumber, "1.e5"}, {kNumber, "12e5"}}},
    {"exponent without digits", "1e", {{kNumber, "1"}, {kIdentifier, "e"}}},
    {"signed exponent without digits", "1E+",
     {{kNumber, "1"}, {kIdentifier, "E"}, {kOneCharOperator, "+"}}},
    {"two points", "1.2.3", {{kNumber, "1.2"}, {kNumber, ".3"}}},
    {"point before exponent", ".e5", {{kOneCharOperator, "."}, {kIdentifier, "e5"}}},
    // Keyword boundaries: longest match, then the lowest number.
    {"longer name wins", "selected select_x",
     {{kIdentifier, "selected"}, {kIdentifier, "select_x"}}},
    {"sub-query select", "(selected", {{kSubquerySelect, "(select"}, {kIdentifier, "ed"}}},
    {"sub-query select across lines", "( \n select", {{kSubquerySelect, "( \n select"}}},
    {"phrase ends at its last word", "ORDER BYX", {{kClauseHead, "ORDER BY"}, {kIdentifier, "X"}}},
    {"phrase with two blanks", "GROUP  BY", {{kClauseHead, "GROUP  BY"}}},
    {"byte 0x80 is no letter", "select\x80", {{kSelect, "select"}, {kOtherChar, "\x80"}}},
    {"statement heads", "CREATE UNIQUE INDEX delete\tfrom insert into",
     {{kStatementHead, "CREATE UNIQUE INDEX"}, {kStatementHead, "delete\tfrom"},
      {kStatementHead, "insert into"}}},
    {"verb without its object", "create x", {{kStatementVerb, "create"}, {kIdentifier, "x"}}},
    {"clause heads", "where current of cursor for for update",
     {{kClauseHead, "where current of"}, {kClauseHead, "cursor for"}, {kClauseHead, "for update"}}},
    {"keyword rules", "union or between null values",
     {{kUnionKeyword, "union"}, {kAndOr, "or"}, {kOperatorKeyword, "between"},
      {kOperatorKeyword, "null"}, {kClauseKeyword, "values"}}},
    // Operators and stray characters.
    {"two-character operators", "x!=y>=z^=w-=v",
     {{kIdentifier, "x"}, {kTwoCharOperator, "!="}, {kIdentifier, "y"}, {kTwoCharOperator, ">="},
      {kIdentifier, "z"}, {kTwoCharOperator, "^="}, {kIdentifier, "w"}, {kTwoCharOperator, "-="},
      {kIdentifier, "v"}}},
    {"concatenation", "a||b", {{kIdentifier, "a"}, {kTwoCharOperator, "||"}, {kIdentifier, "b"}}},
    {"double dash comment ends before its line break", "a--b 'c\nd",
     {{kIdentifier, "a"}, {kComment, "--b 'c"}, {kIdentifier, "d"}}},
    {"double dash comment at the end of the input", "--", {{kComment, "--"}}},
    {"double dash inside a string", "'a--b'", {{kStringLiteral, "'a--b'"}}},
    {"double dash inside a block comment", "/* -- */x", {{kComment, "/* -- */"}, {kIdentifier, "x"}}},
    {"block comment inside a double dash comment", "-- /* x\n*/",
     {{kComment, "-- /* x"}, {kOneCharOperator, "*"}, {kOneCharOperator, "/"}}},
    {"one dash is an operator", "a-b", {{kIdentifier, "a"}, {kOneCharOperator, "-"}, {kIdentifier, "b"}}},
    {"vertical tab is stray", "\v", {{kOtherChar, "\v"}}},
    {"stray punctuation", "@#`", {{kOtherChar, "@"}, {kOtherChar, "#"}, {kOtherChar, "`"}}},
    {"UTF-8 bytes are stray", "\xC3\xA9", {{kOtherChar, "\xC3"}, {kOtherChar, "\xA9"}}},
    {"outer join with blanks", "(+ ) ( + )", {{kOuterJoinMark, "(+ )"}, {kOuterJoinMark, "( + )"}}},
    {"punctuation", "()[]{};",
     {{kOpenParen, "("}, {kCloseParen, ")"}, {kBracket, "["}, {kBracket, "]"}, {kBracket, "{"},
      {kBracket, "}"}, {kSemicolon, ";"}}},
    // Comments and strings.
    {"comment closes after an odd run of stars", "/* a **/ b */ c",
     {{kComment, "/* a **/ b */"}, {kIdentifier, "c"}}},
    {"comment with three stars", "/* a ***/", {{kComment, "/* a ***/"}}},
    {"no comment", "/***/",
     {{kOneCharOperator, "/"}, {kOneCharOperator, "*"}, {kOneCharOperator, "*"},
      {kOneCharOperator, "*"}, {kOneCharOperator, "/"}}},
    {"unclosed comment", "/* a",
     {{kOneCharOperator, "/"}, {kOneCharOperator, "*"}, {kIdentifier, "a"}}},
    {"doubled quote is two strings", "'it''s'",
     {{kStringLiteral, "'it'"}, {kStringLiteral, "'s'"}}},
    {"unclosed quote", "'x", {{kOtherChar, "'"}, {kIdentifier, "x"}}},
    {"escaped quote inside", R"("a\"b")", {{kStringLiteral, R"("a\"b")"}}},
    {"escaped quote closes at the last", R"('a\' b)",
     {{kStringLiteral, R"('a\')"}, {kIdentifier, "b"}}},
    {"string across lines", "'a\nb'", {{kStringLiteral, "'a\nb'"}}},
};

TEST_F(ScannerTest, SqlTokenStreams) {
  for (const TokenCase& c : kSqlTokenCases) {
    SCOPED_TRACE(c.label);
    // The input is printed with its control and high bytes made visible, because several cases
    // differ only in such bytes.
    EXPECT_EQ(WithoutBlanks(ScanText(c.input)), c.expected) << testing::VisibleBytes(c.input);
  }
}

// The same characters fall under different rules depending on the start condition, so the streams
// here keep their blanks to show which rule took them.
TEST_F(ScannerTest, BlanksAndConditions) {
  // Every blank character but the vertical tab is one run of rule 26.
  EXPECT_EQ(ScanText("a \t\f\r\nb"),
            (Tokens{{kIdentifier, "a"}, {kWhitespace, " \t\f\r\n"}, {kIdentifier, "b"}}));
  // HOST copies characters one by one and knows no comments or strings.
  EXPECT_EQ(ScanText("EXEC SQL BEGIN DECLARE SECTION;", HOST),
            (Tokens{{kHostDeclareSection, "EXEC SQL BEGIN DECLARE SECTION"}, {kHostChar, ";"}}));
  // Case does not matter, the blanks between the words may include line breaks, and END gives the
  // same rule as BEGIN. The token keeps the text as it was written.
  EXPECT_EQ(ScanText("exec\n sql end  declare section", HOST),
            (Tokens{{kHostDeclareSection, "exec\n sql end  declare section"}}));
  // The comment opener comes out as two single characters and hides nothing, so the EXEC SQL
  // behind it is still found.
  EXPECT_EQ(ScanText("/*EXEC  SQL x", HOST),
            (Tokens{{kHostChar, "/"}, {kHostChar, "*"}, {kHostExecSql, "EXEC  SQL"},
                    {kHostChar, " "}, {kHostChar, "x"}}));
  // INITIAL has rule 38 only.
  EXPECT_EQ(ScanText("a ", INITIAL), (Tokens{{kDefaultChar, "a"}, {kDefaultChar, " "}}));
}

// ---------------------------------------------------------------------------
// DETECT: what the classification pass sees.

enum class Kind { kNone, kPure, kEmbedded };

// Reduces a DETECT stream to a verdict. A keyword is only provisional evidence of kPure, so the
// loop goes on; EXEC SQL settles the matter at once. "select * from t; exec\tsql" is first kPure,
// then returns kEmbedded.
Kind Classify(const Tokens& tokens) {
  Kind kind = Kind::kNone;
  for (const Token& t : tokens) {
    if (t.rule == kDetectExecSql) return Kind::kEmbedded;
    // Sets the kind without returning, because an EXEC SQL further on must still be able to
    // override it.
    if (t.rule == kDetectKeyword || t.rule == kDetectInsertInto) kind = Kind::kPure;
  }
  return kind;
}

// The keyword match takes the word, a blank and a further character that is not an opening
// parenthesis. "SELECT (a)" has the parenthesis right after the only blank and fails; in "SELECT
// (a)" the second blank serves as the further character. Nothing is required before the word: in
// "xfrom y" the x is taken alone and "from y" matches, whereas "FROMAGE" has no blank after FROM.
// An unclosed comment cannot match as a whole, so the keywords inside it count.
TEST_F(ScannerTest, ClassificationTokens) {
  struct Case {
    std::string input;
    // The verdict of Classify above, not of the engine.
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
  // With the slash gone into the keyword token, the star stands alone and no comment can start, so
  // EXEC SQL surfaces as its own token.
  EXPECT_EQ(ScanText("FROM /* EXEC SQL */", DETECT),
            (Tokens{{kDetectKeyword, "FROM /"}, {kDetectOther, "*"}, {kDetectSpace, " "},
                    {kDetectExecSql, "EXEC SQL"}, {kDetectSpace, " "}, {kDetectOther, "*"},
                    {kDetectOther, "/"}}));
  // The token ends with the second blank, which stands in for the character after the keyword; the
  // parenthesis is left for the next match.
  EXPECT_EQ(ScanText("where  (", DETECT),
            (Tokens{{kDetectKeyword, "where  "}, {kDetectOther, "("}}));
}

// ---------------------------------------------------------------------------
// Buffer machinery.

// A text of every kind of token, long enough for several refills.
std::string MixedText(size_t size) {
  // The pieces are plain C strings, so none can hold a NUL byte; NUL has its own test below.
  static const char* const kPieces[] = {
      "select a, b from t where x = 1 and y = 2 order by a;\n",
      "SELECT DISTINCT a b, c FROM t1 x, t2 y WHERE x.id(+) = y.id;\n",
      "/* a comment ** with stars */ 'a string' \"it\\\"s\" 1.5e10 .5\n",
      "x!=y>=z a . b->c :host\t(select 1) \x01\x80@",
  };
  std::string text;
  // The modulus must equal the number of pieces. Whole pieces are appended, so the text has at
  // least size bytes and may run over by part of a piece, never ending inside a token.
  for (size_t i = 0; text.size() < size; ++i) text += kPieces[i % 4];
  return text;
}

TEST_F(ScannerTest, BlockSizesDoNotChangeTheTokens) {
  std::string text = MixedText(40000);
  // The stream with unlimited reads is the reference. It is checked against the text first, so
  // that the smaller blocks are not compared with a stream that is itself wrong.
  Tokens whole = ScanText(text);
  EXPECT_EQ(Joined(whole), text);
  // With one byte per read, a token of several bytes is bound to meet refills inside it; the
  // larger sizes put the read ends at varying places of the text.
  for (size_t block : {1, 2, 7, 4096, 8191}) {
    SCOPED_TRACE(block);
    EXPECT_EQ(ScanText(text, SQL, block), whole);
  }
}

TEST_F(ScannerTest, TokensAcrossReadBoundaries) {
  // A string from byte 8,100 to 8,301 and a name from 16,370 on straddle the
  // ends of the first and second block reads.
  std::string text = std::string(8100, ' ') + "'" + std::string(200, 's') + "'";
  // The text is 8,302 bytes long here (8,100 blanks, two quotes, 200 letters), so 8,068 blanks
  // bring the name to byte 16,370. Its 26 letters reach byte 16,395 and the comma is byte 16,396.
  // Changing the string before it does not move the name, as long as it ends before 16,370.
  text += std::string(16370 - text.size(), ' ') + "abcdefghijklmnopqrstuvwxyz,";
  Tokens tokens = ScanText(text);
  // Blanks, string, blanks, name, comma. A split token would raise the count, and the ASSERT keeps
  // the indexing below within bounds.
  ASSERT_EQ(tokens.size(), 5u);
  EXPECT_EQ(tokens[1], (Token{kStringLiteral, "'" + std::string(200, 's') + "'"}));
  EXPECT_EQ(tokens[3], (Token{kIdentifier, "abcdefghijklmnopqrstuvwxyz"}));
  EXPECT_EQ(tokens[4], (Token{kComma, ","}));
}

TEST_F(ScannerTest, LongTokensUpToTheLimit) {
  // A match attempt may span 16,383 bytes. A string of that length ends in a
  // state that leads nowhere and needs no further read; one byte more and the
  // refill has no room.
  std::string literal10k = "'" + std::string(9998, 'x') + "'";
  // The 10,000 bytes (9,998 letters and two quotes) do not fit one block read but stay under the
  // limit. The tokens after the literal show that scanning resumes at the right byte.
  EXPECT_EQ(ScanText(literal10k + " a"),
            (Tokens{{kStringLiteral, literal10k}, {kWhitespace, " "}, {kIdentifier, "a"}}));
  // 16,381 letters and two quotes make exactly 16,383 bytes.
  std::string literal16383 = "'" + std::string(16381, 'x') + "'";
  EXPECT_EQ(ScanText(literal16383), (Tokens{{kStringLiteral, literal16383}}));

  // One letter more gives 16,384 bytes, the shortest literal that is too long.
  StringScanInput tooLong("'" + std::string(16382, 'x') + "'");
  Recorder r;
  EXPECT_EQ(Scan(tooLong, SQL, r), kScannerOverflow);
}

TEST_F(ScannerTest, OverflowEndsTheRunAndTheNextRunIsClean) {
  for (int condition : {SQL, DETECT}) {
    SCOPED_TRACE(condition);
    // The opening quote finds no partner, so the match attempt keeps growing in search of one
    // until the buffer is full. The text before the quote is matched normally.
    StringScanInput unclosed("a = 'x" + std::string(20000, 'y'));
    Recorder r;
    EXPECT_EQ(Scan(unclosed, condition, r), kScannerOverflow);
    // Reported exactly once, besides the result of the run.
    EXPECT_EQ(r.failures, std::vector<StatusKind>{StatusKind::kBufferOverflow});
    // An overflow must not look like a finished input, or an action could complete output from
    // half a text.
    EXPECT_TRUE(r.endActions.empty());

    // ScanText does not restart the scanner, so this passes only if the failed run dropped its
    // held text; otherwise the leftover letters would come before "from".
    EXPECT_EQ(WithoutBlanks(ScanText("from t")), (Tokens{{kClauseKeyword, "from"},
                                                         {kIdentifier, "t"}}));
  }
}

TEST_F(ScannerTest, NulBytesAreStrayCharacters) {
  using namespace std::string_literals;
  // The strings need the s suffix: built from a plain literal they would end at the first NUL.
  struct Case {
    std::string input;
    int condition;
    Tokens expected;
  } cases[] = {
      {"\0"s, SQL, {{kOtherChar, "\0"s}}},
      {"a\0b"s, SQL, {{kIdentifier, "a"}, {kOtherChar, "\0"s}, {kIdentifier, "b"}}},
      {"/* a\0b */"s, SQL, {{kComment, "/* a\0b */"s}}},
      {"'\0'"s, SQL, {{kStringLiteral, "'\0'"s}}},
      {"\0\0"s, DETECT, {{kDetectOther, "\0"s}, {kDetectOther, "\0"s}}},
      {"x\0"s, HOST, {{kHostChar, "x"}, {kHostChar, "\0"s}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::VisibleBytes(c.input));
    EXPECT_EQ(ScanText(c.input, c.condition), c.expected);
    // With one byte per read, a NUL is at times the last byte held. It must still come out as data
    // and not be taken for the end of the text.
    EXPECT_EQ(ScanText(c.input, c.condition, 1), c.expected);
  }
}

TEST_F(ScannerTest, TwoRunsReadOnlyTheirOwnInput) {
  StringScanInput first("select a");
  StringScanInput second("from b");
  Recorder r1;
  Recorder r2;
  // The run has to reach its end, so that nothing of the first input is left over for the second.
  EXPECT_EQ(Scan(first, SQL, r1), 0);
  // Once a read has found the end while a match was pending, the input is
  // not read again: the rest of the held text is matched without it.
  EXPECT_EQ(first.reads(), 2);
  EXPECT_EQ(Scan(second, SQL, r2), 0);
  EXPECT_EQ(WithoutBlanks(r2.tokens), (Tokens{{kClauseKeyword, "from"}, {kIdentifier, "b"}}));
  // Just one end action, and it names the condition the run was in.
  EXPECT_EQ(r2.endActions, (std::vector<Rule>{EndOfInput(SQL)}));
}

TEST_F(ScannerTest, RestartMidBufferReadsFromTheStart) {
  // As the classification pass does at EXEC SQL: rewind, restart, go on in
  // HOST. The rest of the held text is discarded.
  std::string text = "int x; EXEC SQL select 1;" + std::string(12000, 'z');
  StringScanInput input(text);
  Recorder r;
  // The token is already recorded when this runs, so the DETECT token that triggers the restart is
  // the last one before the HOST stream.
  r.onToken = [&](Rule rule) {
    // HOST reports the same words as kHostExecSql, so the second pass does not trigger another
    // rewind and the run ends.
    if (rule == kDetectExecSql) {
      // The steps belong together: the rewind makes the input deliver its text from the start, the
      // restart drops what is held, and the condition selects the rules for the second pass.
      // Without the restart, the rest of the old buffer would be matched before the rewound text.
      input.Rewind();
      scan::RestartScanner(&input);
      scan::SetStartCondition(HOST);
    }
    return scan::kContinue;
  };
  EXPECT_EQ(Scan(input, DETECT, r), 0);
  EXPECT_EQ(input.rewinds(), 1);
  // The DETECT pass was cut short, so only HOST sees an end of input.
  EXPECT_EQ(r.endActions, (std::vector<Rule>{EndOfInput(HOST)}));
  auto restart = std::find(r.tokens.begin(), r.tokens.end(), Token{kDetectExecSql, "EXEC SQL"});
  // Needed before restart + 1, which would step past the end if the token were missing.
  ASSERT_NE(restart, r.tokens.end());
  Tokens host(restart + 1, r.tokens.end());
  EXPECT_EQ(Joined(host), text);
  // "int x; " comes first as seven one-character tokens, indexes 0 to 6.
  EXPECT_EQ(host[7], (Token{kHostExecSql, "EXEC SQL"}));
}

TEST_F(ScannerTest, RestartAtEndOfInputStartsTheNextPass) {
  StringScanInput input("select * from t");
  Recorder r;
  // The number of tokens at the end of the DETECT pass, used to cut the common list in two.
  size_t firstPass = 0;
  r.onEnd = [&](Rule action) {
    // The end of the second pass returns 0 here and so ends the run; rewinding there as well would
    // loop forever.
    if (action != EndOfInput(DETECT)) return 0;
    firstPass = r.tokens.size();
    input.Rewind();
    scan::RestartScanner(&input);
    scan::SetStartCondition(SQL);
    // An end action may keep the run alive, so both passes happen within a single call of Scan.
    return scan::kContinue;
  };
  EXPECT_EQ(Scan(input, DETECT, r), 0);
  EXPECT_EQ(r.endActions, (std::vector<Rule>{EndOfInput(DETECT), EndOfInput(SQL)}));
  EXPECT_EQ(WithoutBlanks(Tokens(r.tokens.begin() + firstPass, r.tokens.end())),
            (Tokens{{kSelect, "select"}, {kOneCharOperator, "*"}, {kClauseKeyword, "from"},
                    {kIdentifier, "t"}}));
}

TEST_F(ScannerTest, EmptyInputEndsAtOnce) {
  for (int condition : {SQL, HOST, DETECT}) {
    StringScanInput input("");
    Recorder r;
    EXPECT_EQ(Scan(input, condition, r), 0);
    EXPECT_TRUE(r.tokens.empty());
    EXPECT_EQ(r.endActions, (std::vector<Rule>{EndOfInput(condition)}));
    // Nothing is pending when the first read finds the end, so one read is enough. A text with a
    // pending match needs a second, as in TwoRunsReadOnlyTheirOwnInput.
    EXPECT_EQ(input.reads(), 1);
  }
}

TEST_F(ScannerTest, ActionResultEndsTheRunAndTheNextRunGoesOn) {
  StringScanInput input("a b c");
  Recorder r;
  // 7 stands for an arbitrary result that is neither 0 nor kContinue; Scan has to return it
  // unchanged.
  r.onToken = [](Rule rule) { return rule == kIdentifier ? 7 : scan::kContinue; };
  EXPECT_EQ(Scan(input, SQL, r), 7);
  // Resumes behind "a" from the held text: the blank is recorded, then "b" stops the run again.
  EXPECT_EQ(Scan(input, SQL, r), 7);
  r.onToken = nullptr;
  EXPECT_EQ(Scan(input, SQL, r), 0);
  // The tokens of the three runs add up to the whole input, with nothing lost or repeated at the
  // stops.
  EXPECT_EQ(r.tokens, (Tokens{{kIdentifier, "a"}, {kWhitespace, " "}, {kIdentifier, "b"},
                              {kWhitespace, " "}, {kIdentifier, "c"}}));
}

// A plain rule's token has no NUL after it and the scan goes on without a
// restore: the same tokens come, from a match of the automaton, one byte
// alone and a joined run, also where its action ends the run and the next
// run goes on from there.
TEST_F(ScannerTest, PlainRulesGiveTheSameTokens) {
  struct Case {
    int condition;
    std::string text;
    Rule stopAt;  // its action ends the run
    // Passed to both scans, so the plain rules are the only difference between them.
    RuleSet joined;
  };
  const Case cases[] = {
      {SQL, "ab (c),d,e;f 'g' ", kIdentifier, 0},
      {SQL, "ab (c),d,e;f 'g' ", kComma, 0},
      {HOST, "x y\nEXEC SQL a;z", kHostChar, Rules({kHostChar})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    StringScanInput plainInput(c.text);
    Recorder all;
    // Some rules that occur are left out on purpose, such as kSemicolon and kHostExecSql, so plain
    // tokens and terminated ones follow each other in both orders.
    all.plain = Rules({kIdentifier, kWhitespace, kComma, kOpenParen, kStringLiteral, kHostChar});
    all.onToken = [&](Rule rule) { return rule == c.stopAt ? 7 : scan::kContinue; };
    // The loop below resumes the run after each stop until it returns 0, and the recorder collects
    // the tokens of all those runs in one list.
    int stops = 0;
    while (Scan(plainInput, c.condition, all, c.joined) == 7) ++stops;
    // Makes sure that runs really were resumed. The first case stops at five names, the second at
    // two commas, which just satisfies this.
    EXPECT_GT(stops, 1);
    EXPECT_TRUE(all.nulAfterEveryToken);
    EXPECT_TRUE(all.failures.empty());

    StringScanInput input(c.text);
    // The reference: no rule is plain, so a NUL is demanded after each token, and the run is not
    // interrupted.
    Recorder none;
    EXPECT_EQ(Scan(input, c.condition, none, c.joined), 0);
    EXPECT_TRUE(none.nulAfterEveryToken);
    EXPECT_EQ(all.tokens, none.tokens);
    // Ties the reference to the input, so that a loss common to both scans would still be noticed.
    EXPECT_EQ(Joined(none.tokens), c.text);
  }
}

TEST_F(ScannerTest, FailedReadEndsTheRun) {
  FailingScanInput failing("select a;");
  Recorder r;
  // The failure has its own result code, distinct from the overflow.
  EXPECT_EQ(Scan(failing, SQL, r), kScannerReadFailed);
  EXPECT_EQ(r.failures, std::vector<StatusKind>{StatusKind::kReadFailed});
  // Tokens matched before the failure have already been handed over; the error does not take them
  // back.
  EXPECT_EQ(WithoutBlanks(r.tokens), (Tokens{{kSelect, "select"}, {kIdentifier, "a"},
                                             {kSemicolon, ";"}}));
  // A failed read must not pass for the end of the input.
  EXPECT_TRUE(r.endActions.empty());
  EXPECT_EQ(WithoutBlanks(ScanText("from t")),
            (Tokens{{kClauseKeyword, "from"}, {kIdentifier, "t"}}));
}

TEST_F(ScannerTest, EachThreadHasItsOwnScanner) {
  std::string a = MixedText(30000);
  // The 32-byte statement is doubled until it reaches 30,000 bytes, which gives 32,768.
  std::string b = "select x, y from t where z = 1;\n";
  while (b.size() < 30000) b += b;
  // Computed before the threads start, so the expected streams come from undisturbed runs.
  Tokens expectedA = ScanText(a);
  Tokens expectedB = ScanText(b);
  Tokens gotA, gotB;
  // Small blocks mean thousands of refills, which gives the two runs ample chance to overlap;
  // shared scanner state would then mix the texts. Each thread writes only its own result, and
  // these are read after the joins.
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
  // The stream allocates the buffer itself and sets data and size only on a flush or close.
  FILE* out = open_memstream(&data, &size);
  StringScanInput input(text);
  *result = DumpTokens(input, out);
  // Has to come before data and size are used; until then they need not describe what was written.
  std::fclose(out);
  // Copied by size, so a NUL byte written unescaped would show up in the comparison instead of
  // cutting it short.
  std::string dumped(data, size);
  // The buffer of open_memstream belongs to the caller once the stream is closed.
  std::free(data);
  return dumped;
}

TEST_F(ScannerTest, DumpTokensWritesOneEscapedLinePerToken) {
  // Starts at a value other than the expected 0, so the check below cannot pass by default.
  int result = -1;
  // The array form keeps the NUL in the middle of the text; sizeof minus 1 drops only the
  // terminator that the compiler adds.
  static const char kInput[] = "x\t'\\'\r\n\x01\xff\0select a,b";
  std::string dumped = Dump(std::string(kInput, sizeof kInput - 1), &result);
  EXPECT_EQ(result, 0);
  // A line holds the rule number, a tab and the escaped text. Escaping keeps a token with line
  // breaks on one line, and a backslash is doubled so that it cannot be confused with an escape.
  // The end of the input adds no line.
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
  // The comment never closes, as no slash follows the stars, and its 17,002 bytes exceed the
  // 16,383 a match may span. Only the result matters here, so the dumped text is ignored.
  Dump("/*" + std::string(17000, '*'), &result);
  EXPECT_EQ(result, kScannerOverflow);
}

}  // namespace
}  // namespace vorn
