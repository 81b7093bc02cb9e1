// The engine's layout, byte for byte: worked examples of the emitter, the clause
// actions and the nesting of parentheses, each with its status texts.
#include <gtest/gtest.h>

#include "tests/support/engine_run.h"
#include "tests/support/visible_text.h"

namespace vorn {
namespace {

using testing::Format;
using testing::Lines;
using testing::SameText;

// Runs a table of formatting examples through the engine and compares output, result code and
// status texts exactly. Each row of kLayoutCases becomes one test, which formats the row's input
// under the row's options. For pure SQL the output is then formatted once more and must come back
// unchanged. The strings shared by several rows are defined above the table, because it reads them
// while it is being initialized, in the order of definition.
const char* const kPure = "Treat the text as pure SQL\n";
const char* const kEmbedded = "Treat the text as embedded SQL\n";
// Comes last in the rows that expect it, behind the classification text and the message about a
// single token, if there is one.
const char* const kUnbalanced = "Unbalanced parenthesis\n";

// One row of the table. The name becomes part of the test's name, so it must be unique and made of
// letters and digits only.
struct LayoutCase {
  const char* name;
  // Rows name just the options they change, in the order FormatOptions declares them, as
  // designated initializers require; the rest keep their defaults, and {} means all defaults.
  FormatOptions options;
  // Not owned: it points to a literal or into a string that lives as long as the program. It ends
  // at the first NUL, so a text with a NUL inside cannot be a row.
  const char* input;
  // Blanks count, including the one that ends most laid-out lines and the line of a single blank
  // that follows a statement of pure SQL. Rows with CR LF are spelled out, since Lines ends its
  // lines with LF alone.
  std::string expected;
  // The complete list in the order of arrival. It must not be empty, and the classification text
  // must come first: the test reads the front entry to decide whether to run a second pass.
  std::vector<std::string> status;
};

// Two select items, two conditions and an ORDER BY, so that rows differing in one option can be
// compared. ORDER BY is longer than SELECT, which shows that alignment leaves such a keyword at
// the left edge.
const char* const kBasic = "select a, b from t where x = 1 and y = 2 order by a;";
// The condition behind the closing parenthesis matters: it shows that the outer item column is
// back in force. The inner AND stands at column 26, the outer one at column 10 again.
const char* const kSubquery =
    "select a from t where x in (select b from u where c = 1 and d = 2) and y = 2;";
const char* const kUnionParens = "(select a from t) union (select b from u);";

// Serves as the expected text of one row and as the input of another, so a change here alters
// both. EXEC SQL starts at column 2 and takes nine columns with its blank, which puts the clauses
// at column 11 and their items at column 21.
const std::string kEmbeddedSelectLaidOut =
    "int f(void);\n{\n" +
    Lines({"  EXEC SQL SELECT    a ", "           INTO      :x ", "           FROM      t ",
           "           WHERE     b = 1; ", ""}) +
    "  return x;\n}\n";

// By default the items start ten columns after the clause keyword: SELECT is followed by four
// blanks, ORDER BY by two. INSERT INTO is too long for that, so its items and those of VALUES
// start at column 15. Right alignment ends short keywords where SELECT ends, giving FROM two
// leading blanks and WHERE one; centring halves the difference and rounds down, giving one and
// none. With wrapLength 30, a line holding three of the four-letter items is 28 columns long, and
// the next item would pass the limit.
const LayoutCase kLayoutCases[] = {
    {"DefaultOptions", {}, kBasic,
     Lines({"SELECT    a, b ", "FROM      t ", "WHERE     x = 1 ", "          AND y = 2 ",
            "ORDER BY  a; ", " "}),
     {kPure}},
    {"RightAlignment", {.alignment = 2}, kBasic,
     Lines({"SELECT    a, b ", "  FROM    t ", " WHERE    x = 1 ", "          AND y = 2 ",
            "ORDER BY  a; ", " "}),
     {kPure}},
    {"CenterAlignment", {.alignment = 1}, kBasic,
     Lines({"SELECT    a, b ", " FROM     t ", "WHERE     x = 1 ", "          AND y = 2 ",
            "ORDER BY  a; ", " "}),
     {kPure}},
    {"NewLineAfterSelect", {.newLineAfterSelect = 1}, kBasic,
     Lines({"SELECT ", "          a, b ", "FROM ", "          t ", "WHERE ", "          x = 1 ",
            "          AND y = 2 ", "ORDER BY ", "          a; ", " "}),
     {kPure}},
    {"AndOrAtEndOfLine", {.andOrPosition = 1}, kBasic,
     Lines({"SELECT    a, b ", "FROM      t ", "WHERE     x = 1 AND ", "          y = 2 ",
            "ORDER BY  a; ", " "}),
     {kPure}},
    {"AndOrAnywhere", {.andOrPosition = 2}, kBasic,
     Lines({"SELECT    a, b ", "FROM      t ", "WHERE     x = 1 AND y = 2 ", "ORDER BY  a; ", " "}),
     {kPure}},
    {"LowerCaseKeywords", {.keywordCase = 2}, "SELECT A FROM T Where B = 1;",
     Lines({"select    A ", "from      T ", "where     B = 1; ", " "}),
     {kPure}},
    {"KeywordCaseUnchanged", {.keywordCase = 1}, "Select a From t;",
     Lines({"Select    a ", "From      t; ", " "}),
     {kPure}},
    {"WrapContinuesAtItemColumn", {.wrapLength = 30},
     "select aaaa, bbbb, cccc, dddd, eeee, ffff, gggg from t;",
     Lines({"SELECT    aaaa, bbbb, cccc, ", "          dddd, eeee, ffff, ", "          gggg ",
            "FROM      t; ", " "}),
     {kPure}},
    {"NoWrapWhenOff", {.wrapLines = 0, .wrapLength = 20},
     "select aaaa, bbbb, cccc, dddd from t;",
     Lines({"SELECT    aaaa, bbbb, cccc, dddd ", "FROM      t; ", " "}),
     {kPure}},
    {"WrapNeverSplitsUtf8Character", {.wrapLength = 12}, "select a\xC3\xA9 from t;",
     Lines({"SELECT    a\xC3\xA9 ", "FROM      t; ", " "}),
     {kPure}},
    {"TokenBeforeAnyClauseIsReported", {}, "foo; select a from t;",
     Lines({"foo; ", " ", "SELECT    a ", "FROM      t; ", " "}),
     {kPure, "Error detected, unbalanced parenthesis near token foo", kUnbalanced}},
    {"OneItemPerLine", {.multiItem = 0}, "select a, b, c from t1 x, t2 y where x.k = y.k(+);",
     Lines({"SELECT    a, ", "          b, ", "          c ", "FROM      t1 x, ", "          t2 y ",
            "WHERE     x.k = y.k (+); ", " "}),
     {kPure}},
    {"InsertThenUpdate", {},
     "insert into t (a, b) values (1, 'x'); update t set a = 1, b = 2 where c = 3;",
     Lines({"INSERT INTO    t (a, b) ", "VALUES         (1, 'x'); ", " ", " ", "UPDATE    t ",
            "SET       a = 1, b = 2 ", "WHERE     c = 3; ", " "}),
     {kPure}},
    {"Union", {}, "select a from t union select b from u;",
     Lines({"SELECT    a ", "FROM      t ", "UNION     ", "SELECT    b ", "FROM      u; ", " "}),
     {kPure}},
    {"GroupByHaving", {}, "select a, count(*) from t group by a having count(*) > 1;",
     Lines({"SELECT    a, count( * ) ", "FROM      t ", "GROUP BY  a ", "HAVING    count( * ) > 1; ",
            " "}),
     {kPure}},
    {"CommentEndsItsLine", {}, "select a /* key */ from t where b = 1;",
     Lines({"SELECT    a /* key */", "FROM      t ", "WHERE     b = 1; ", " "}),
     {kPure}},
    {"DoubleDashComment", {}, "select a -- comment\nfrom t;",
     Lines({"SELECT    a -- comment", "FROM      t; ", " "}),
     {kPure}},
    // Neither the commented-out clause nor the apostrophe in it is laid out.
    {"DoubleDashCommentKeepsItsWords", {}, "select a -- where b = 'x\nfrom t;",
     Lines({"SELECT    a -- where b = 'x", "FROM      t; ", " "}),
     {kPure}},
    {"DoubleDashCommentInCrLfText", {}, "select a -- note\r\nfrom t;\r\n",
     "SELECT    a -- note\r\nFROM      t; \r\n \r\n",
     {kPure}},
    {"DoubleDashInHostTextIsHostText", {}, "x--;\nEXEC SQL select a -- c\nfrom t;\n",
     Lines({"x--;", "EXEC SQL SELECT    a -- c", "         FROM      t; ", ""}),
     {kEmbedded}},
    {"StatementVerbAtStartBreaksFirst", {}, "update t set a = 1;",
     Lines({" ", "UPDATE    t ", "SET       a = 1; ", " "}),
     {kPure}},
    {"QualifiedNamesAndAliases", {}, "select a . b from t1   x , t2 y;",
     Lines({"SELECT    a.b ", "FROM      t1 x , t2 y; ", " "}),
     {kPure}},
    {"AliasedItemRejectedForKeyword", {}, "select a from t, u;",
     Lines({"SELECT    a ", "FROM      t, u; ", " "}),
     {kPure}},
    {"EmbeddedSelect", {},
     "int f(void);\n{\n  EXEC SQL select a into :x from t where b = 1;\n  return x;\n}\n",
     kEmbeddedSelectLaidOut, {kEmbedded}},
    // Embedded SQL is no fixed point: each pass ends every statement with a
    // line of its own, before the host text's line break.
    {"EmbeddedSelectSecondPass", {}, kEmbeddedSelectLaidOut.c_str(),
     "int f(void);\n{\n" +
         Lines({"  EXEC SQL SELECT    a ", "           INTO      :x ", "           FROM      t ",
                "           WHERE     b = 1; ", " ", ""}) +
         "  return x;\n}\n",
     {kEmbedded}},
    {"EmbeddedUpdateStartsAtMarkerColumn", {}, "    EXEC SQL update t set a = 1 where b = 2;\n",
     Lines({"    EXEC SQL ", "    UPDATE    t ", "    SET       a = 1 ", "    WHERE     b = 2; ", ""}),
     {kEmbedded}},
    {"EmbeddedInsert", {}, "    EXEC SQL insert into t (a) values (:x);\n",
     Lines({"    EXEC SQL ", "    INSERT INTO    t (a) ", "    VALUES         (:x); ", ""}),
     {kEmbedded}},
    {"DeclareSectionIsHostText", {},
     "exec sql begin declare section;\nint x;\nEXEC SQL END DECLARE SECTION;\nexec sql commit;",
     "EXEC SQL BEGIN DECLARE SECTION;\nint x;\nEXEC SQL END DECLARE SECTION;\nEXEC SQL \nCOMMIT    ; \n",
     {kEmbedded}},
    {"SubqueryUnderItsParenthesis", {}, kSubquery,
     Lines({"SELECT    a ", "FROM      t ", "WHERE     x IN (SELECT    b ", "                FROM      u ",
            "                WHERE     c = 1 ", "                          AND d = 2 ",
            "               ) ", "          AND y = 2; ", " "}),
     {kPure}},
    {"SubqueryCloseInlineWithoutMatchParen", {.matchParenthesis = 0}, kSubquery,
     Lines({"SELECT    a ", "FROM      t ", "WHERE     x IN (SELECT    b ", "                FROM      u ",
            "                WHERE     c = 1 ", "                          AND d = 2) ",
            "          AND y = 2; ", " "}),
     {kPure}},
    {"SubqueryOnNewLine", {.newLineOnSelect = 1}, kSubquery,
     Lines({"SELECT    a ", "FROM      t ", "WHERE     x IN ( ", "          SELECT    b ",
            "          FROM      u ", "          WHERE     c = 1 ", "                    AND d = 2 ",
            "               ) ", "          AND y = 2; ", " "}),
     {kPure}},
    {"ParenthesisedCondition", {}, "select count(a), max(b) from t where (x = 1 or y = 2) and z = 3;",
     Lines({"SELECT    count(a), max(b) ", "FROM      t ", "WHERE     (x = 1 ", "           OR y = 2 ",
            "          ) ", "          AND z = 3; ", " "}),
     {kPure}},
    {"StrayCloseParenthesis", {}, "select a) from t;",
     Lines({"SELECT    a ", ") ", "FROM t; ", " "}),
     {kPure, kUnbalanced}},
    {"ParenthesisedUnionReportsFalsely", {}, kUnionParens,
     Lines({" ", "(SELECT    a ", " FROM      t ", ") ", "UNION ", "(SELECT    b ", " FROM      u ",
            "); ", " "}),
     {kPure, kUnbalanced}},
    {"ParenthesisedUnionOnNewLines", {.newLineOnSelect = 1}, kUnionParens,
     Lines({" ", "( ", "           SELECT    a ", "           FROM      t ", ") ", "UNION ", "( ",
            "           SELECT    b ", "           FROM      u ", "); ", " "}),
     {kPure, kUnbalanced}},
    {"UnclosedParenthesisNotReported", {}, "select a from t where (b = 1;",
     Lines({"SELECT    a ", "FROM      t ", "WHERE     (b = 1; ", " "}),
     {kPure}},
    {"UnionInsideSubqueryClosesToItsFirstSelect", {},
     "select a from t where x in (select b from u union select c from v) and y = 1;",
     Lines({"SELECT    a ", "FROM      t ", "WHERE     x IN (SELECT    b ", "                FROM      u ",
            "                UNION     ", "SELECT    c ", "FROM      v ", "               ) ",
            "                          AND y = 1; ", " "}),
     {kPure}},
    {"StartIndentMovesStatements", {.startIndent = 4}, "select a from t; (select b from u);",
     Lines({"    SELECT    a ", "    FROM      t; ", " ", "    (SELECT    b ", "     FROM      u ",
            "    ); ", " "}),
     {kPure}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// LayoutCase. Without it a failure would show the row as raw bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Holds no state of its own; it only ties the row type to the tests, which fetch their row with
// GetParam.
class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// All checks are EXPECT, so one failing comparison does not hide the others: a changed layout and
// a changed message show up in the same run.
TEST_P(LayoutTest, FormatsByteForByte) {
  const LayoutCase& c = GetParam();
  // No preset column is passed, so a startIndent is written out as blanks even before the first
  // statement: StartIndentMovesStatements expects four of them in front of its first SELECT.
  const testing::EngineRun run = Format(c.input, c.options);
  // Holds for the rows with unbalanced parentheses too. Such input is still formatted to its end,
  // and the problem shows only in the status texts.
  EXPECT_EQ(run.result, kFormatDone);
  EXPECT_TRUE(SameText(c.expected, run.output));
  // Compares number, order and wording, so an additional message fails the row as much as a lost
  // one. TokenBeforeAnyClauseIsReported, for example, needs its three texts in exactly that order.
  EXPECT_EQ(run.status, c.status);
  // Laid-out SQL is laid out already: a second pass changes nothing.
  if (c.status.front() == kPure) {
    // The second pass must use the same options, or it would lay the text out differently. It also
    // catches blank lines that pile up: StatementVerbAtStartBreaksFirst gains a line before UPDATE
    // in the first pass and must not gain another. Only the text is compared here, not the
    // messages of the second pass.
    EXPECT_TRUE(SameText(run.output, Format(run.output, c.options).output)) << "second pass";
  }
}

// The generator replaces the default numbering with the row's name, so a row runs as
// Examples/LayoutTest.FormatsByteForByte/Union and can be picked by a filter. A new row in the
// table needs no further registration.
INSTANTIATE_TEST_SUITE_P(Examples, LayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
