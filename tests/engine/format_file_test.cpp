// The entry point: results, classification of the input, line ends, what a run
// leaves behind, and that nothing of the input is lost.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <thread>

#include "tests/support/engine_run.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/visible_text.h"
#include "tests/engine/test_inputs.h"

namespace vorn {
namespace {

using testing::Format;
using testing::EngineRun;
using testing::ReadFile;
using testing::SameText;
using testing::SavedEngineGlobals;
using testing::TempDir;
using testing::WriteFile;

TEST(FormatFileTest, InputThatCannotBeOpenedCreatesNoOutput) {
  TempDir dir;
  const std::string out = dir.File("out.sql");
  EXPECT_EQ(FormatFile(dir.File("missing.sql").c_str(), out.c_str()), kInputNotOpened);
  EXPECT_FALSE(std::filesystem::exists(out));
  // A directory is no input either.
  EXPECT_EQ(FormatFile(dir.path().c_str(), out.c_str()), kInputNotOpened);
  EXPECT_FALSE(std::filesystem::exists(out));
}

// The run reads its input twice: a pipe, which cannot be rewound, is refused
// rather than read once and taken for a text without SQL.
TEST(FormatFileTest, InputThatCannotBeReadTwiceIsRefused) {
  TempDir dir;
  const std::string fifo = dir.File("in.fifo"), out = dir.File("out.sql");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);  // the reader may close first
  std::thread writer([&] {
    const int fd = ::open(fifo.c_str(), O_WRONLY);
    if (fd < 0) return;
    const char text[] = "select a from t;\n";
    [[maybe_unused]] ssize_t n = ::write(fd, text, sizeof text - 1);
    ::close(fd);
  });
  const int result = FormatFile(fifo.c_str(), out.c_str());
  writer.join();
  std::signal(SIGPIPE, previous);
  EXPECT_EQ(result, kInputNotOpened);
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST(FormatFileTest, OutputThatCannotBeOpened) {
  TempDir dir;
  const std::string in = dir.File("in.sql");
  WriteFile(in, "select a from t;");
  EXPECT_EQ(FormatFile(in.c_str(), dir.File("no/such/dir/out.sql").c_str()), kOutputNotOpened);
  EXPECT_EQ(ReadFile(in), "select a from t;");
}

TEST(FormatFileTest, FailedWriteIsNoSuccess) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  const std::string in = dir.File("in.sql");
  WriteFile(in, "select a from t;\n");
  EXPECT_EQ(FormatFile(in.c_str(), "/dev/full"), kOutputWriteFailed);
}

struct ClassifyCase {
  const char* input;
  int result;
  const char* status;  // the first status text
};

void PrintTo(const ClassifyCase& c, std::ostream* os) { *os << '"' << c.input << '"'; }

class ClassificationTest : public ::testing::TestWithParam<ClassifyCase> {};

TEST_P(ClassificationTest, TellsPureEmbeddedAndNone) {
  const ClassifyCase& c = GetParam();
  const EngineRun run = Format(c.input);
  EXPECT_EQ(run.result, c.result) << c.input;
  ASSERT_FALSE(run.status.empty()) << c.input;
  EXPECT_EQ(run.status.front(), c.status) << c.input;
  if (c.result == kNoSqlFound) {
    EXPECT_EQ(run.output, "") << c.input;
  }
}

const char* const kPure = "Treat the text as pure SQL\n";
const char* const kEmbedded = "Treat the text as embedded SQL\n";
const char* const kNone = "No SQL statements found\n";

INSTANTIATE_TEST_SUITE_P(
    Inputs, ClassificationTest,
    ::testing::Values(ClassifyCase{"select * from t", 0, kPure},
                      ClassifyCase{"int x; EXEC SQL SELECT a INTO :b FROM t;", 0, kEmbedded},
                      ClassifyCase{"int x; exec  sql commit;", 0, kEmbedded},
                      ClassifyCase{"select a from t; EXEC SQL commit;", 0, kEmbedded},
                      ClassifyCase{"EXECSQL x", kNoSqlFound, kNone},
                      ClassifyCase{"/* EXEC SQL */ x", kNoSqlFound, kNone},
                      ClassifyCase{"'EXEC SQL' \"select a\" x", kNoSqlFound, kNone},
                      ClassifyCase{"FROM /* EXEC SQL */", 0, kEmbedded},
                      ClassifyCase{"SELECT (a)", kNoSqlFound, kNone},
                      ClassifyCase{"SELECT  (a)", 0, kPure},
                      ClassifyCase{"FROMAGE x", kNoSqlFound, kNone},
                      ClassifyCase{"xfrom y", 0, kPure},
                      ClassifyCase{"insert\ninto t values (1);", 0, kPure},
                      ClassifyCase{"UPDATE t SET a = 1;", 0, kPure},
                      ClassifyCase{"DROP TABLE t;", kNoSqlFound, kNone},
                      ClassifyCase{"COMMIT;", kNoSqlFound, kNone},
                      ClassifyCase{"", kNoSqlFound, kNone},
                      ClassifyCase{"/* only */ 'comments' and words", kNoSqlFound, kNone}));

TEST(FormatFileTest, RunsInARowGiveTheSameOutput) {
  const char* input = "select a, b from t where (x = 1 or y = 2;";
  const EngineRun first = Format(input);
  const EngineRun second = Format(input);
  EXPECT_EQ(first.result, 0);
  EXPECT_TRUE(SameText(first.output, second.output));
  EXPECT_EQ(first.status, second.status);
}

// Nothing of a run reaches the next, whatever its result: not the start
// column, line ends or options it was given (a preset column used to survive
// a run that could not open its files, and the line-end mode every run), nor
// the open parentheses and clauses it left.
TEST(FormatFileTest, NothingOfARunReachesTheNext) {
  TempDir dir;
  const std::string in = dir.File("in.sql"), out = dir.File("out.sql");
  FormatRequest first;
  first.options.keywordCase = 2;
  first.startColumn = 8;
  first.lineEnds = LineEnds::kCrLf;
  const struct {
    const char* name;
    const char* input;  // nullptr: no input file
    int result;
  } cases[] = {
      {"formatted", "select a from t where (x in (select b from u;", kFormatDone},
      {"embedded", "  EXEC SQL select a from (t;", kFormatDone},
      {"input not opened", nullptr, kInputNotOpened},
      {"no SQL", "just words", kNoSqlFound},
  };
  const std::string expected = testing::Lines({"SELECT    a ", "FROM      t; ", " "});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(in);
    if (c.input) WriteFile(in, c.input);
    EXPECT_EQ(FormatFile(first, in.c_str(), out.c_str()).code, c.result);

    WriteFile(in, "select a from t;\n");
    const FormatResult next = FormatFile(FormatRequest{}, in.c_str(), out.c_str());
    EXPECT_EQ(next.code, kFormatDone);
    EXPECT_TRUE(SameText(expected, ReadFile(out)));
    EXPECT_EQ(next.startIndent, 0);
  }
  // A run that the scanner could not finish.
  EXPECT_EQ(testing::Format("select (a from t where b = '" + std::string(20000, 'x'), first).result,
            kScannerOverflow);
  EXPECT_TRUE(SameText(expected, testing::Format("select a from t;\n").output));
}

// FormatFile(path, path) reads formatOptions, writes back the startIndent a run
// leaves (the column of the last EXEC SQL), and shows each status text.
TEST(FormatFileTest, ExecSqlLeavesItsColumnInStartIndent) {
  SavedEngineGlobals saved;
  formatOptions = FormatOptions{.keywordCase = 2};
  std::vector<std::string> shown;
  SetStatusSink([&](const char* text) { shown.emplace_back(text); });
  TempDir dir;
  const std::string in = dir.File("in.pc"), out = dir.File("out.pc");
  WriteFile(in, "  EXEC SQL commit;\n      EXEC SQL commit;\n");
  ASSERT_EQ(FormatFile(in.c_str(), out.c_str()), 0);
  EXPECT_EQ(formatOptions.startIndent, 6);
  EXPECT_EQ(ReadFile(out), "  exec sql \n  commit    ; \n\n      exec sql \n      commit    ; \n\n");
  EXPECT_EQ(shown, std::vector<std::string>{kEmbedded});

  // A request's own options are left alone; the result tells.
  const FormatRequest request;
  const FormatResult result = FormatFile(request, in.c_str(), out.c_str());
  EXPECT_EQ(result.startIndent, 6);
  EXPECT_EQ(request.options.startIndent, 0);
  EXPECT_EQ(result.messages, (std::vector<StatusMessage>{{StatusKind::kEmbeddedSql, kEmbedded}}));
}

// Text in memory and files give the same bytes and messages; an input that is
// neither reads through ScanInput.
TEST(FormatFileTest, FilesTextAndOtherInputsAgree) {
  TempDir dir;
  const std::string in = dir.File("in.sql"), out = dir.File("out.sql");
  for (const char* input : {"select a from t;", "int x;\r\nEXEC SQL select a\r\n from t;\r\n",
                            "\xEF\xBB\xBFselect a\r\nfrom (t;\r\n", "no sql"}) {
    SCOPED_TRACE(input);
    WriteFile(in, input);
    const FormatResult file = FormatFile(FormatRequest{}, in.c_str(), out.c_str());
    const FormattedText text = FormatText(FormatRequest{}, input);
    EXPECT_EQ(file.code, text.code);
    EXPECT_EQ(file.messages, text.messages);
    EXPECT_TRUE(SameText(text.text, ReadFile(out)));
  }
  testing::FailingScanInput failing("select a from t;");
  std::string written;
  StringOutput output(written);
  const FormatResult failed = vorn::Format(FormatRequest{}, failing, output);
  EXPECT_EQ(failed.code, kScannerReadFailed);
  EXPECT_EQ(failed.messages,
            (std::vector<StatusMessage>{{StatusKind::kReadFailed, "input in flex scanner failed"}}));
}

// A read that fails while the engine looks at the start of the input ends the
// run as any read error does, even when the input reads well after a rewind.
TEST(FormatFileTest, ReadErrorAtTheStartEndsTheRun) {
  // No line break in the first block: the look for the line end reads on.
  const std::string longLine = "select a from t;" + std::string(9000, ' ') + "\r\n";
  const struct {
    std::string text;
    size_t failAt;
    LineEnds lineEnds;
  } cases[] = {
      {"select a from t;", 0, LineEnds::kFromInput},
      {"\xEF\xBB\xBFselect a from t;", 0, LineEnds::kLf},
      {longLine, 8192, LineEnds::kFromInput},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failAt);
    testing::FailingScanInput input(c.text, c.failAt, true);
    std::string written;
    StringOutput output(written);
    const FormatResult result = vorn::Format(FormatRequest{.lineEnds = c.lineEnds}, input, output);
    EXPECT_EQ(result.code, kScannerReadFailed);
    EXPECT_EQ(result.messages, (std::vector<StatusMessage>{
                                   {StatusKind::kReadFailed, "input in flex scanner failed"}}));
    EXPECT_EQ(written, "");
  }
}

TEST(FormatFileTest, PresetColumnPlacesTheFirstStatement) {
  const EngineRun run = Format("select a from t;", FormatOptions{.startIndent = 8}, 8);
  EXPECT_EQ(run.result, 0);
  EXPECT_TRUE(SameText(testing::Lines({"SELECT    a ", "        FROM      t; ", " "}), run.output));
}

TEST(FormatFileTest, CrLfInputComesBackCrLf) {
  const EngineRun run = Format("int x;\r\nEXEC SQL select a\r\n from t;\r\nint y;\r\n");
  EXPECT_TRUE(SameText("int x;\r\nEXEC SQL SELECT    a \r\n         FROM      t; \r\n\r\nint y;\r\n",
                       run.output));
  // A first line break that is a plain LF: every byte passes as it is.
  const EngineRun lf = Format("int x;\nEXEC SQL commit;\r\n/* \r */\n");
  EXPECT_TRUE(SameText("int x;\nEXEC SQL \nCOMMIT    ; \n\r\n/* \r */\n", lf.output));
}

// A leading byte-order mark is copied first and is no text: the rest formats
// exactly as without it, in every mode and line-end convention.
TEST(FormatFileTest, ByteOrderMarkIsCopiedAndNotScanned) {
  const std::string bom = "\xEF\xBB\xBF";
  for (const char* input : {"select a from t;", "select a\r\nfrom t;\r\n",
                            "int x;\nEXEC SQL select a from t;\n", "( select a from t"}) {
    SCOPED_TRACE(input);
    const EngineRun plain = Format(input);
    const EngineRun marked = Format(bom + input);
    EXPECT_EQ(marked.result, plain.result);
    EXPECT_TRUE(SameText(bom + plain.output, marked.output));
    EXPECT_EQ(marked.status, plain.status);
  }
  // Without SQL the output stays empty; a mark later in the text is text.
  const EngineRun none = Format(bom + "hello");
  EXPECT_EQ(none.result, kNoSqlFound);
  EXPECT_EQ(none.output, "");
  const EngineRun later = Format("select a" + bom + " from t;");
  EXPECT_TRUE(SameText(testing::Lines({"SELECT    a\xEF\xBB\xBF ", "FROM      t; ", " "}),
                       later.output));
}

TEST(FormatFileTest, CallerNamesTheLineEnds) {
  const EngineRun crlf = Format("select a from t;", FormatRequest{.lineEnds = LineEnds::kCrLf});
  const EngineRun lf = Format("select a\r\nfrom t;\r\n", FormatRequest{.lineEnds = LineEnds::kLf});
  EXPECT_TRUE(SameText("SELECT    a \r\nFROM      t; \r\n \r\n", crlf.output));
  EXPECT_TRUE(SameText("SELECT    a \nFROM      t; \n \n", lf.output));
}

TEST(FormatFileTest, StrayBytesAndNulAreKept) {
  // 0xFF in host text and in SQL, a NUL alone and inside a comment.
  static const char kInput[] = "int c = '\xFF';\nEXEC SQL select a\xFF, /* x\0y */ b from t;\n";
  const std::string input(kInput, sizeof kInput - 1);
  const EngineRun run = Format(input);
  EXPECT_EQ(run.result, 0);
  EXPECT_NE(run.output.find("int c = '\xFF';\n"), std::string::npos);
  EXPECT_NE(run.output.find("a\xFF"), std::string::npos);
  EXPECT_NE(run.output.find(std::string("/* x\0y */", 9)), std::string::npos) << testing::Visible(run.output);
}

TEST(FormatFileTest, OverflowEndsTheRunAndTheNextRunIsClean) {
  const EngineRun run = Format("select a from t where b = '" + std::string(20000, 'x'));
  EXPECT_EQ(run.result, kScannerOverflow);
  EXPECT_NE(std::find(run.status.begin(), run.status.end(),
                      "input buffer overflow, can't enlarge buffer because scanner uses REJECT"),
            run.status.end());
  const EngineRun next = Format("select a from t;");
  EXPECT_EQ(next.result, 0);
  EXPECT_TRUE(SameText(testing::Lines({"SELECT    a ", "FROM      t; ", " "}), next.output));
}

std::string WithoutWhiteSpace(const std::string& text) {
  std::string kept;
  for (char c : text)
    if (!(c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f')) kept += c;
  return kept;
}

TEST(FormatFileTest, StacksAtTheirLimitLoseNothing) {
  const std::string parens = "select " + std::string(1100, '(') + "a" + std::string(1100, ')') +
                             " from t where b = 1 and c = 2;";
  std::string subqueries = "select a from t where x in ";
  for (int i = 0; i < 1030; ++i) subqueries += "(select b from u where y in ";
  subqueries += "(1)" + std::string(1030, ')') + " and z = 1;";
  std::string statements;  // each leaves its item column on indentStack
  for (int i = 0; i < 1100; ++i) statements += "select a from t;\n";
  statements += "select a, b,\nc from t where x = 1 and y = 2;";
  for (const std::string& input : {parens, subqueries, statements}) {
    const EngineRun run = Format(input, FormatOptions{.wrapLines = 0, .keywordCase = 1});
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(WithoutWhiteSpace(run.output), WithoutWhiteSpace(input));
  }
}

// With keyword case "No Change", input and output agree once all white space
// is removed: over every file of the corpus.
TEST(FormatFileTest, NothingOfTheCorpusIsLost) {
  const std::filesystem::path corpus = std::filesystem::path(VORN_TEST_DATA) / "corpus";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    const std::string input = ReadFile(entry.path().string());
    for (const FormatOptions& options :
         {FormatOptions{.keywordCase = 1},
          FormatOptions{.wrapLength = 20, .multiItem = 0, .newLineOnSelect = 1, .newLineAfterSelect = 1,
                        .andOrPosition = 1, .keywordCase = 1, .matchParenthesis = 0}}) {
      const EngineRun run = Format(input, options);
      ASSERT_EQ(run.result, 0) << entry.path();
      EXPECT_EQ(WithoutWhiteSpace(run.output), WithoutWhiteSpace(input)) << entry.path();
    }
    ++files;
  }
  EXPECT_GT(files, 0) << "no corpus files in " << corpus;
}

}  // namespace
}  // namespace vorn
