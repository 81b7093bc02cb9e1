// vorn-format as a user runs it: arguments, files before and after, standard
// output, standard error and exit status.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "batch/backup_and_format.h"
#include "cli_harness.h"

namespace vorn::testing {
namespace {

const std::string kBasic = "select a, b from t where x = 1 and y = 2 order by a;";
const std::string kBasicOut = Lines({"SELECT    a, b ", "FROM      t ", "WHERE     x = 1 ",
                                     "          AND y = 2 ", "ORDER BY  a; ", " "});
// The profile loader's fallback "Interval" 5 moves the items one column on.
const std::string kBasicOutInterval5 = Lines({"SELECT     a, b ", "FROM       t ", "WHERE      x = 1 ",
                                              "           AND y = 2 ", "ORDER BY   a; ", " "});
const std::string kBasicOutRight = Lines({"SELECT    a, b ", "  FROM    t ", " WHERE    x = 1 ",
                                          "          AND y = 2 ", "ORDER BY  a; ", " "});
const std::string kStray = "select a) from t;";
const std::string kStrayOut = Lines({"SELECT    a ", ") ", "FROM t; ", " "});
const std::string kWords = "just some words\n";
// An unclosed quote and then more than the scanner's 16,383-byte limit.
const std::string kOverflow = "select 'x" + std::string(20000, 'a') + "\n";
const std::string kOverflowMessages =
    "long.sql: input buffer overflow, can't enlarge buffer because scanner uses REJECT\n"
    "long.sql: not formatted: the scanner looks at most 16,383 bytes ahead, and one match here "
    "needs more (an unclosed comment or quote, a very long word, or a long run of blanks after a "
    "name)";
const std::string kOneWarning = "vorn-format: 1 warning of the engine (--verbose shows them)\n";

// Three statements, the second indented by four blanks.
const std::string kThree = Lines({"select a from t;", "    select  b from u where x=1;", "select c from v;"});
const std::string kThreeSecondFormatted =
    Lines({"select a from t;", "    SELECT    b ", "    FROM      u ", "    WHERE     x = 1; ", " ",
           "select c from v;"});

// Every line of text with mark before it.
std::string Marked(char mark, const std::string& text) {
  std::string out;
  for (size_t pos = 0; pos < text.size();) {
    size_t end = text.find('\n', pos) + 1;
    (out += mark).append(text, pos, end - pos);
    pos = end;
  }
  return out;
}

std::string Section(std::initializer_list<std::pair<const char*, int>> values) {
  std::string text = "[Formatting Options]\n";
  for (const auto& [key, value] : values) text += std::string(key) + "=" + std::to_string(value) + "\n";
  return text;
}
std::string SectionWith(std::map<std::string, int> changes) {
  std::map<std::string, int> v = {{"Alignment", 0}, {"Key Word Case", 0}, {"And/OR position", 0},
                                  {"Multi Item", 1}, {"New Line On Select", 0},
                                  {"New Line After Select", 0}, {"Match Parenthesis", 1},
                                  {"Interval", 5}, {"Starting indentation", 0}, {"Wrap length", 80},
                                  {"Wrap lines", 1}, {"Tab width", 8}};
  for (const auto& [k, n] : changes) v[k] = n;
  const char* order[] = {"Alignment", "Key Word Case", "And/OR position", "Multi Item",
                         "New Line On Select", "New Line After Select", "Match Parenthesis",
                         "Interval", "Starting indentation", "Wrap length", "Wrap lines", "Tab width"};
  std::string text = "[Formatting Options]\n";
  for (const char* k : order) text += std::string(k) + "=" + std::to_string(v[k]) + "\n";
  return text;
}

using Files = std::map<std::string, std::string>;
using After = std::map<std::string, std::optional<std::string>>;  // nullopt: must not exist

struct CliCase {
  const char* name;
  std::vector<std::string> args;
  Files files;
  std::string input;  // standard input
  std::string out;
  std::string err;
  int status;
  After after;
};

const CliCase kCases[] = {
    // Filter and output targets.
    {"FilterStandardInput", {"--no-config"}, {}, kBasic, kBasicOut, "", 0, {}},
    {"FilterDash", {"--no-config", "-"}, {}, kBasic, kBasicOut, "", 0, {}},
    {"NoProfileUsesTheProfileFallbacks", {}, {}, kBasic, kBasicOutInterval5, "", 0, {}},
    {"OneFileToStandardOutput", {"--no-config", "q.sql"}, {{"q.sql", kBasic}}, "", kBasicOut, "", 0,
     {{"q.sql", kBasic}}},
    {"FilesInTurn", {"--no-config", "q.sql", "-", "r.sql"}, {{"q.sql", kBasic}, {"r.sql", kStray}},
     kWords, kBasicOut + kWords + kStrayOut, kOneWarning, 0, {}},
    {"OutputDashIsStandardOutput", {"--no-config", "q.sql", "-o", "-"}, {{"q.sql", kBasic}}, "",
     kBasicOut, "", 0, {{"-", std::nullopt}}},
    {"OutputFile", {"--no-config", "q.sql", "-o", "out.sql"}, {{"q.sql", kBasic}}, "", "", "", 0,
     {{"out.sql", kBasicOut}, {"q.sql", kBasic}}},
    {"OutputOntoItsOwnInput", {"--no-config", "q.sql", "-o", "q.sql"}, {{"q.sql", kBasic}}, "", "",
     "", 0, {{"q.sql", kBasicOut}}},
    {"PresetColumn", {"--no-config", "--column", "8", "--start-indent", "8"}, {},
     "select a from t;", Lines({"SELECT    a ", "        FROM      t; ", " "}), "", 0, {}},

    // In place.
    {"InPlaceKeepsThePreviousTextInTheBackup", {"--no-config", "-i", "q.sql", "plain"},
     {{"q.sql", kBasic}, {"q.sq~", "an older backup\n"}, {"plain", kBasic}}, "", "", "", 0,
     {{"q.sql", kBasicOut}, {"q.sq~", kBasic}, {"plain", kBasicOut}, {"plain.~", kBasic}}},
    {"InPlaceWithoutBackup", {"--no-config", "-i", "--no-backup", "q.sql"}, {{"q.sql", kBasic}}, "",
     "", "", 0, {{"q.sql", kBasicOut}, {"q.sq~", std::nullopt}}},
    // One name however the path is spelled, and never a bare "~".
    {"BackupNameFromTheAbsolutePath", {"--no-config", "-i", "./query", "d.x/a", "d.x/readme"},
     {{"query", kBasic}, {"d.x/a", kBasic}, {"d.x/readme", kBasic}}, "", "", "", 0,
     {{"query.~", kBasic}, {"quer~", std::nullopt}, {"d.x/a.~", kBasic}, {"d.x/~", std::nullopt},
      {"d.x/readm~", kBasic}}},
    // a.sql and a.sqc both back up to a.sq~; the backup of n. is n~, another file of the run.
    {"FilesSharingABackupName", {"--no-config", "-i", "-j", "3", "a.sql", "a.sqc", "n.", "n~"},
     {{"a.sql", kBasic}, {"a.sqc", kStray}, {"n.", kBasic}, {"n~", kStray}}, "", "",
     "a.sqc: not formatted: its backup name a.sq~ is also the backup name of a.sql (--no-backup "
     "keeps no backup)\n"
     "n.: not formatted: its backup name is n~, a file of this run (--no-backup keeps no backup)\n" +
         kOneWarning,
     2, {{"a.sql", kBasicOut}, {"a.sq~", kBasic}, {"a.sqc", kStray}, {"n.", kBasic}, {"n~", kStrayOut}}},
    {"FilesSharingABackupNameWithoutBackups",
     {"--no-config", "-i", "--no-backup", "a.sql", "a.sqc"}, {{"a.sql", kBasic}, {"a.sqc", kBasic}},
     "", "", "", 0, {{"a.sql", kBasicOut}, {"a.sqc", kBasicOut}, {"a.sq~", std::nullopt}}},
    {"NamedLikeABackupIsNotTouched", {"--no-config", "-i", "q.sq~"}, {{"q.sq~", kBasic}}, "", "",
     "q.sq~: the file is named like a backup; not formatted\n", 2, {{"q.sq~", kBasic}}},

    // --check writes nothing and lists the files that would change on standard output.
    {"CheckListsTheFilesThatWouldChange",
     {"--no-config", "--check", "words.sql", "raw.sql", "done.sql", "long.sql", "stray.sql"},
     {{"words.sql", kWords}, {"raw.sql", kBasic}, {"done.sql", kBasicOut}, {"long.sql", kOverflow},
      {"stray.sql", kStray}},
     "", "raw.sql\nstray.sql\n", kOverflowMessages + "\n" + kOneWarning, 2,
     {{"words.sql", kWords}, {"raw.sql", kBasic}, {"raw.sq~", std::nullopt}, {"stray.sql", kStray}}},
    {"CheckFindsChanges", {"--no-config", "--check", "raw.sql", "done.sql"},
     {{"raw.sql", kBasic}, {"done.sql", kBasicOut}}, "", "raw.sql\n", "", 1, {}},
    {"CheckFindsNone", {"--no-config", "--check", "done.sql"}, {{"done.sql", kBasicOut}}, "", "", "", 0,
     {}},
    {"CheckStandardInput", {"--no-config", "--check"}, {}, kBasic, "<stdin>\n", "", 1, {}},
    {"CheckStandardInputUnderAName", {"--no-config", "--check", "--stdin-filename", "db/q.sql"}, {},
     kBasic, "db/q.sql\n", "", 1, {}},
    {"CheckQuiet", {"--no-config", "--check", "-q", "raw.sql"}, {{"raw.sql", kBasic}}, "", "raw.sql\n",
     "", 1, {}},
    // A host program never stays as it is: the message says why.
    {"CheckEmbeddedSqlSaysWhy", {"--no-config", "--check", "--ext", "pc", "-r", "src"},
     {{"src/p.pc", "int x;\nEXEC SQL select a into :x from t;\n"}}, "", "src/p.pc\n",
     "src/p.pc: embedded SQL is never left as it is: each pass adds a line after every embedded "
     "statement, so --check always lists it\n",
     1, {}},

    // --diff: a unified diff of what would change, also with --check.
    {"DiffShowsWhatWouldChange", {"--no-config", "--diff", "raw.sql", "done.sql"},
     {{"raw.sql", kBasic}, {"done.sql", kBasicOut}}, "",
     "--- raw.sql\n+++ raw.sql\n@@ -1,1 +1,6 @@\n-" + kBasic + "\n\\ No newline at end of file\n" +
         Marked('+', kBasicOut),
     "", 1, {{"raw.sql", kBasic}}},
    {"DiffWithCheck", {"--no-config", "--check", "--diff", "three.sql"}, {{"three.sql", kThree}}, "",
     "--- three.sql\n+++ three.sql\n@@ -1,3 +1,10 @@\n" +
         Marked('-', kThree) + Marked('+', Lines({"SELECT    a ", "FROM      t; ", " ", "SELECT    b ",
                                                  "FROM      u ", "WHERE     x = 1; ", " ",
                                                  "SELECT    c ", "FROM      v; ", " "})),
     "", 1, {{"three.sql", kThree}}},
    {"DiffFindsNone", {"--no-config", "--diff", "done.sql"}, {{"done.sql", kBasicOut}}, "", "", "", 0, {}},

    // --lines: only the range, its first line keeping its column; the rest byte for byte.
    {"LinesFormatOnlyTheRange", {"--no-config", "--lines", "2:2"}, {}, kThree, kThreeSecondFormatted,
     "", 0, {}},
    {"LinesKeepCrLf", {"--no-config", "--lines", "2:2"}, {},
     "select a from t;\r\n  select b from u;\r\nselect c from v;", 
     "select a from t;\r\n  SELECT    b \r\n  FROM      u; \r\n \r\nselect c from v;", "", 0, {}},
    {"LinesOfAFileInADiff", {"--no-config", "--diff", "--lines", "2:2", "three.sql"},
     {{"three.sql", kThree}}, "",
     "--- three.sql\n+++ three.sql\n@@ -1,3 +1,6 @@\n select a from t;\n"
     "-    select  b from u where x=1;\n" +
         Marked('+', Lines({"    SELECT    b ", "    FROM      u ", "    WHERE     x = 1; ", " "})) +
         " select c from v;\n",
     "", 1, {{"three.sql", kThree}}},
    {"LinesWithoutSqlLeaveTheText", {"--no-config", "--lines", "1:1"}, {}, kWords + kBasic,
     kWords + kBasic, "", 0, {}},
    {"LinesBeyondTheTextGiveTheTextBack", {"--no-config", "--lines", "2:4", "--stdin-filename", "q.sql"},
     {}, kThree, kThree, "q.sql: --lines 2:4: the text has 3 lines\n", 2, {}},
    {"LinesOfAnOverflowGiveTheTextBack", {"--no-config", "--lines", "1:1"}, {}, kOverflow + kBasic,
     kOverflow + kBasic,
     "<stdin>: input buffer overflow, can't enlarge buffer because scanner uses REJECT\n"
     "<stdin>: not formatted: the scanner looks at most 16,383 bytes ahead, and one match here needs "
     "more (an unclosed comment or quote, a very long word, or a long run of blanks after a name)\n",
     2, {}},
    {"LinesNotInPlace", {"--no-config", "-i", "--lines", "1:1", "q.sql"}, {{"q.sql", kBasic}}, "", "",
     "vorn-format: --in-place excludes --lines\nRun with --help for more information.\n", 2,
     {{"q.sql", kBasic}}},
    {"DumpTokensRefusesOtherModes", {"--dump-tokens", "q.sql", "--check"}, {{"q.sql", kBasic}}, "", "",
     "vorn-format: --dump-tokens takes no other mode nor FILE, not --check\n", 2, {}},

    // Where the files come from.
    {"JobList", {"--no-config", "-i", "--no-backup", "--list", "jobs.lis"},
     {{"jobs.lis", "a.sql  b.sql\r\n\tc.sql\n"}, {"a.sql", kBasic}, {"b.sql", kBasic}, {"c.sql", kBasic}},
     "", "", "", 0, {{"a.sql", kBasicOut}, {"b.sql", kBasicOut}, {"c.sql", kBasicOut}}},
    // As the batch dialog saves it: a path with a blank in double quotes.
    {"JobListWithAQuotedPath", {"--no-config", "-i", "--no-backup", "--list", "jobs.lis"},
     {{"jobs.lis", "\"my dir/c.sql\"\r\n-\r\n"}, {"my dir/c.sql", kBasic}, {"-", kBasic}}, "", "", "",
     0, {{"my dir/c.sql", kBasicOut}, {"-", kBasicOut}}},
    {"JobListThatCannotBeRead", {"--no-config", "--list", "none.lis"}, {}, "", "",
     "none.lis: cannot read the job list: No such file or directory\n", 2, {}},
    {"JobListThatIsAFolder", {"--no-config", "--list", "d"}, {{"d/x.sql", kBasic}}, "", "",
     "d: cannot read the job list: Is a directory\n", 2, {{"d/x.sql", kBasic}}},
    {"Recursive", {"--no-config", "-i", "--no-backup", "-r", "src"},
     {{"src/x.sql", kBasic}, {"src/sub/y.SQL", kBasic}, {"src/z.pgc", kBasic}}, "", "", "", 0,
     {{"src/x.sql", kBasicOut}, {"src/sub/y.SQL", kBasicOut}, {"src/z.pgc", kBasic}}},
    {"RecursiveOtherEndings", {"--no-config", "-i", "--no-backup", "-r", "--ext", "pgc,.cob", "src"},
     {{"src/x.sql", kBasic}, {"src/sub/z.pgc", kBasic}, {"src/r.cob", kBasic}}, "", "", "", 0,
     {{"src/x.sql", kBasic}, {"src/sub/z.pgc", kBasicOut}, {"src/r.cob", kBasicOut}}},

    // Where the options come from.
    {"PrintConfigWithoutAnyFile", {"--print-config"}, {}, "", SectionWith({}), "", 0, {}},
    {"PrintConfigWithAJobListThatCannotBeRead", {"--print-config", "--list", "none.lis"}, {}, "",
     SectionWith({}), "none.lis: cannot read the job list: No such file or directory\n", 2, {}},
    {"ConfigPrecedence",
     {"--print-config", "--profile", "extra.ini", "--alignment", "right", "proj/sub/q.sql"},
     {{"~/.config/vorn.ini",
       Section({{"Alignment", 1}, {"Interval", 7}, {"Wrap length", 60}, {"Key Word Case", 2}})},
      {"proj/.vorn.ini", Section({{"Interval", 3}})},
      {"extra.ini", Section({{"Wrap length", 70}})},
      {"proj/sub/q.sql", kBasic}},
     "",
     SectionWith({{"Alignment", 2}, {"Key Word Case", 2}, {"Interval", 3}, {"Wrap length", 70}}), "",
     0, {}},
    {"NoConfigSkipsTheProfileAndProjectFiles", {"--print-config", "--no-config", "proj/q.sql"},
     {{"~/.config/vorn.ini", Section({{"Alignment", 1}})}, {"proj/.vorn.ini", Section({{"Multi Item", 0}})}},
     "", SectionWith({{"Interval", 4}}), "", 0, {}},
    {"ProjectFileSetsWrappingAndTabWidth", {"--print-config", "proj/q.sql"},
     {{"proj/.vorn.ini", Section({{"Wrap lines", 0}, {"Tab width", 2}})}}, "",
     SectionWith({{"Wrap lines", 0}, {"Tab width", 2}}), "", 0, {}},
    {"FlagsInWordsAndNumbers",
     {"--print-config", "--no-config", "--multi-item", "0", "--newline-on-select", "--keyword-case",
      "lower", "--and-or", "2", "--wrap-length", "100", "--match-paren", "--no-match-paren",
      "--interval", "-4", "--start-indent", "3", "--newline-after-select", "1", "--alignment", "1"},
     {}, "",
     SectionWith({{"Multi Item", 0}, {"New Line On Select", 1}, {"Key Word Case", 2},
                  {"And/OR position", 2}, {"Wrap length", 100}, {"Match Parenthesis", 0},
                  {"Interval", -4}, {"Starting indentation", 3}, {"New Line After Select", 1},
                  {"Alignment", 1}}),
     "", 0, {}},
    {"BareFlagBeforeAFile", {"--no-config", "--no-multi-item", "--multi-item", "q.sql"},
     {{"q.sql", kBasic}}, "", kBasicOut, "", 0, {}},
    {"ProjectFileSetsTheLayout", {"proj/q.sql"},
     {{"proj/.vorn.ini", Section({{"Alignment", 2}, {"Interval", 4}})}, {"proj/q.sql", kBasic}}, "",
     kBasicOutRight, "", 0, {}},
    {"WordThatIsNoValue", {"--alignment", "middle"}, {}, "", "",
     "vorn-format: --alignment: expected left, center, right, or a number from 0 to 2, not 'middle'\n",
     2, {}},
    // A filter that cannot run gives its text back.
    {"ProfileThatDoesNotExist", {"--profile", "none.ini"}, {}, kBasic, kBasic,
     "none.ini: no such profile\n", 2, {}},
    {"StandardInputTakesTheProjectFileOfItsName", {"--stdin-filename", "proj/q.sql"},
     {{"proj/.vorn.ini", Section({{"Alignment", 2}, {"Interval", 4}})}}, kBasic, kBasicOutRight, "",
     0, {}},
    {"ArgumentThatCannotBeParsed", {"--no-config", "--lines", "3"}, {}, kBasic, kBasic,
     "vorn-format: --lines: expected A:B with 1 <= A <= B, not '3'\n", 2, {}},
    {"UnknownFlag", {"--no-config", "--bogus"}, {}, kBasic, kBasic,
     "vorn-format: The following argument was not expected: --bogus\n"
     "Run with --help for more information.\n", 2, {}},
    // Not a filter when a file is named: standard input is not touched.
    {"UnknownFlagWithAFile", {"--no-config", "--bogus", "q.sql"}, {{"q.sql", kBasic}}, kWords, "",
     "vorn-format: The following argument was not expected: --bogus\n"
     "Run with --help for more information.\n", 2, {{"q.sql", kBasic}}},

    // Faults: a message naming the file, exit status 2, nothing lost, the other files go on.
    {"MissingFileTheOthersGoOn", {"--no-config", "-i", "--no-backup", "missing.sql", "q.sql"},
     {{"q.sql", kBasic}}, "", "", "missing.sql: cannot read the file: No such file or directory\n", 2,
     {{"q.sql", kBasicOut}, {"missing.sql", std::nullopt}, {"missing.sq~", std::nullopt}}},
    {"DirectoryGivenAsAFile", {"--no-config", "d"}, {{"d/x.sql", kBasic}}, "", "",
     "d: is a directory (--recursive formats the files under it)\n", 2, {{"d/x.sql", kBasic}}},
    {"OutputThatCannotBeWritten", {"--no-config", "q.sql", "-o", "nodir/out.sql"}, {{"q.sql", kBasic}},
     "", "", "q.sql: cannot write nodir/out.sql: No such file or directory\n", 2, {{"q.sql", kBasic}}},
    {"OverflowInPlace", {"--no-config", "-i", "long.sql"},
     {{"long.sql", kOverflow}, {"long.sq~", "an older backup\n"}}, "", "",
     kOverflowMessages + "; the file is unchanged\n", 2,
     {{"long.sql", kOverflow}, {"long.sq~", "an older backup\n"}}},
    {"OverflowToStandardOutput", {"--no-config", "long.sql"}, {{"long.sql", kOverflow}}, "", "",
     kOverflowMessages + "\n", 2, {{"long.sql", kOverflow}}},
    {"OverflowLeavesTheOutputFile", {"--no-config", "long.sql", "-o", "out.sql"},
     {{"long.sql", kOverflow}, {"out.sql", "keep\n"}}, "", "", kOverflowMessages + "\n", 2,
     {{"out.sql", "keep\n"}}},
    {"OverflowOnStandardInputGivesTheTextBack", {"--no-config"}, {}, kOverflow, kOverflow,
     "<stdin>: input buffer overflow, can't enlarge buffer because scanner uses REJECT\n"
     "<stdin>: not formatted: the scanner looks at most 16,383 bytes ahead, and one match here needs "
     "more (an unclosed comment or quote, a very long word, or a long run of blanks after a name)\n",
     2, {}},

    // Text without SQL comes through unchanged.
    {"NoSqlInPlace", {"--no-config", "-i", "--verbose", "notes.sql"}, {{"notes.sql", kWords}}, "", "",
     "notes.sql: No SQL statements found\n", 0, {{"notes.sql", kWords}, {"notes.sq~", std::nullopt}}},
    {"NoSqlOnStandardInput", {"--no-config"}, {}, kWords, kWords, "", 0, {}},
    {"NoSqlToOutputFile", {"--no-config", "notes.sql", "-o", "out.sql"}, {{"notes.sql", kWords}}, "",
     "", "", 0, {{"out.sql", kWords}}},

    // Engine messages.
    {"WarningsAreCounted", {"--no-config", "q.sql"}, {{"q.sql", kStray}}, "", kStrayOut, kOneWarning,
     0, {}},
    {"VerboseShowsWarningsOnOneLineEach", {"--no-config", "--verbose", "q.sql"},
     {{"q.sql", "select a) from t;\n'p\nq'"}}, "", kStrayOut + "'p\nq'",
     "q.sql: Treat the text as pure SQL\nq.sql: Unbalanced parenthesis\n"
     "q.sql: Error detected, unbalanced parenthesis near token 'p\\nq'\n",
     0, {}},
    {"VerboseAddsTheClassification", {"--no-config", "--verbose"}, {}, kStray, kStrayOut,
     "<stdin>: Treat the text as pure SQL\n<stdin>: Unbalanced parenthesis\n", 0, {}},
    {"QuietSilencesWarnings", {"--no-config", "--quiet"}, {}, kStray, kStrayOut, "", 0, {}},
};

void PrintTo(const CliCase& c, std::ostream* os) { *os << c.name; }

class CliTable : public ::testing::TestWithParam<CliCase> {};

TEST_P(CliTable, Runs) {
  const CliCase& c = GetParam();
  CliFolder folder;
  for (const auto& [name, bytes] : c.files) folder.Write(name, bytes);
  CliRun run = folder.Run(c.args, c.input);
  EXPECT_EQ(run.status, c.status);
  EXPECT_EQ(run.out, c.out);
  EXPECT_EQ(run.err, c.err);
  for (const auto& [name, bytes] : c.after) EXPECT_EQ(folder.Read(name), bytes) << name;
  EXPECT_EQ(folder.TempFilesLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Cli, CliTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cli, ProfileUnderXdgConfigHomeWhenVornProfileIsUnset) {
  CliFolder folder;
  folder.SetEnv("VORN_PROFILE", "");
  folder.Write("~/.config/vorn.ini", Section({{"Wrap length", 66}}));
  CliRun run = folder.Run({"--print-config"});
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, SectionWith({{"Wrap length", 66}}));
}

TEST(Cli, DumpTokensListsRuleNumbersAndTexts) {
  CliFolder folder;
  folder.Write("q.sql", kBasic);
  CliRun run = folder.Run({"--dump-tokens", "q.sql"});
  EXPECT_EQ(run.status, 0);
  // Rule 13 for SELECT, 24 for a word, 33 for the comma; white space has a rule too.
  EXPECT_EQ(run.out.rfind("13\tselect\n", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("\n24\ta\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("\n33\t,\n"), std::string::npos) << run.out;
}

TEST(Cli, FailedWriteToStandardOutputIsAnError) {
  CliFolder folder;
  folder.Write("q.sql", kBasic);
  CliRun run = folder.Run({"--no-config", "q.sql"}, "", "/dev/full");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("cannot write standard output"), std::string::npos) << run.err;
  EXPECT_EQ(folder.TempFilesLeft(), 0u);
}

// A named pipe can be read only once: its text is copied aside for the
// engine, which reads its input twice.
TEST(Cli, NamedPipeGivenAsAFile) {
  CliFolder folder;
  const fs::path pipePath = folder.Path("p.sql");
  ASSERT_EQ(mkfifo(pipePath.c_str(), 0600), 0);
  pid_t writer = fork();
  if (writer == 0) {
    int fd = open(pipePath.c_str(), O_WRONLY);
    bool ok = fd >= 0 && write(fd, kBasic.data(), kBasic.size()) == static_cast<ssize_t>(kBasic.size());
    _exit(ok ? 0 : 1);
  }
  CliRun run = folder.Run({"--no-config", "p.sql"});
  int status = 0;
  waitpid(writer, &status, 0);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kBasicOut);
  EXPECT_EQ(folder.TempFilesLeft(), 0u);
}

// Formatted text and the progress line on one terminal: the progress line
// would run into the text, so there is none.
TEST(Cli, NoProgressLineInTextOnATerminal) {
  CliFolder folder;
  std::vector<std::string> args = {"--no-config"};
  for (int i = 0; i < 6; ++i) {
    args.push_back("q" + std::to_string(i) + ".sql");
    folder.Write(args.back(), kBasic);
  }
  int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  if (terminal < 0) GTEST_SKIP() << "no pseudo-terminal here";
  ASSERT_EQ(grantpt(terminal), 0);
  ASSERT_EQ(unlockpt(terminal), 0);
  const std::string side = ptsname(terminal);
  pid_t pid = folder.Start(args, STDIN_FILENO, side, side);
  int status = 0;
  waitpid(pid, &status, 0);
  std::string shown;
  char block[4096];
  for (ssize_t n; (n = read(terminal, block, sizeof block)) > 0;) shown.append(block, static_cast<size_t>(n));
  close(terminal);
  EXPECT_EQ(status, 0);
  EXPECT_NE(shown.find("ORDER BY"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("files"), std::string::npos) << shown;
}

// A run whose standard output is a pipe, read to its end as it comes.
CliRun RunThroughPipe(const CliFolder& folder, const std::vector<std::string>& args) {
  CliRun run;
  int fds[2];
  if (pipe(fds) != 0) return run;
  pid_t pid = folder.Start(args, STDIN_FILENO, "/proc/self/fd/" + std::to_string(fds[1]));
  close(fds[1]);
  char block[4096];
  for (ssize_t n; (n = read(fds[0], block, sizeof block)) > 0;) run.out.append(block, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.err = ReadFile((folder.root() / "stderr").string());
  return run;
}

// A reader that closes the pipe early (`| head -1`) wants no more: the run
// ends by SIGPIPE with no message and no count of warnings, as other tools
// in a pipeline do. Writing in place does not touch standard output.
TEST(Cli, ClosedStandardOutputEndsTheRunQuietly) {
  const struct {
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {{"--check", "-r", "."}, 128 + SIGPIPE},
      {{"--diff", "-r", "."}, 128 + SIGPIPE},
      {{"-r", "."}, 128 + SIGPIPE},
      {{"--jobs", "1", "-r", "."}, 128 + SIGPIPE},
      {{"big.sql"}, 128 + SIGPIPE},  // large enough to stream
      {{"--dump-tokens", "f0.sql"}, 128 + SIGPIPE},
      {{"--print-config"}, 128 + SIGPIPE},
      {{"-i", "-r", "."}, 0},
  };
  for (const auto& c : cases) {
    CliFolder folder;
    for (int i = 0; i < 40; ++i) folder.Write("f" + std::to_string(i) + ".sql", i % 2 ? kBasic : kStray);
    if (c.args.front() == "big.sql") {
      std::string big;
      while (big.size() < (10 << 20)) big += kBasic + "\n";
      folder.Write("big.sql", big);
    }
    std::vector<std::string> args = {"--no-config"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(args.back() + " " + args[1]);
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    const pid_t pid = folder.Start(args, STDIN_FILENO, "/proc/self/fd/" + std::to_string(fds[1]));
    close(fds[0]);  // closed before the run writes anything
    close(fds[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), c.status);
    const std::string shown = ReadFile((folder.root() / "stderr").string());
    if (c.status == 0)
      EXPECT_EQ(folder.Read("f1.sql"), kBasicOut);
    else
      EXPECT_EQ(shown, "");
    EXPECT_EQ(folder.TempFilesLeft(), 0u);
  }
}

// One file under many spellings (dots, links, its absolute name, a folder
// walked) is one input; a file of the same name in another folder is not.
TEST(Cli, EachFileIsTakenOnce) {
  CliFolder folder;
  folder.Write("d/q.sql", kBasic);
  folder.Write("other/q.sql", kBasic);
  fs::create_directory_symlink("d", folder.Path("linked"));
  fs::create_symlink("q.sql", folder.Path("d/alias.sql"));
  const std::string absolute = fs::canonical(folder.Path("d/q.sql")).string();
  CliRun run = folder.Run({"--no-config", "--check", "d/q.sql", "./d/q.sql", "d//q.sql",
                           "other/../d/q.sql", "linked/q.sql", "d/alias.sql", absolute, "-r", "d",
                           "other/q.sql", "linked/../other/q.sql"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.out, "d/q.sql\nother/q.sql\n");
}

TEST(Cli, JobsGiveTheSameResultAsOne) {
  const std::string kinds[] = {kBasic, kStray, kWords, kOverflow, "select a from t;\n"};
  auto fill = [&](CliFolder& f) {
    std::vector<std::string> names;
    for (int i = 0; i < 60; ++i) {
      std::string name = "d" + std::to_string(i % 3) + "/f" + std::to_string(i) + ".sql";
      f.Write(name, kinds[i % 5] + std::string(static_cast<size_t>(i % 3), '\n'));
      names.push_back(name);
    }
    for (int i = 0; i < 12; ++i) {
      for (const char* end : {".", "~"}) {
        std::string name = "d" + std::to_string(i % 3) + "/p" + std::to_string(i) + end;
        f.Write(name, kinds[(i + *end) % 5]);
        names.push_back(name);
      }
    }
    // Through a link to a folder whose name has a point: the backup names come
    // from the names given, so l/q0 and l/q0.x both back up to l/q0.~.
    fs::create_directories(f.Path("r.d"));
    fs::create_directory_symlink("r.d", f.Path("l"));
    for (int i = 0; i < 40; ++i) {
      for (const char* end : {"", ".x"}) {
        std::string name = "l/q" + std::to_string(i) + end;
        f.Write(name, kinds[(i + *end) % 5]);
        names.push_back(name);
      }
    }
    names.push_back("missing.sql");
    return names;
  };
  for (const char* mode : {"-i", "--check", ""}) {
    CliFolder one, four;
    std::vector<std::string> names = fill(one);
    fill(four);
    std::vector<std::string> args1 = {"--no-config", "-j", "1"}, args4 = {"--no-config", "-j", "4"};
    if (*mode) {
      args1.push_back(mode);
      args4.push_back(mode);
    }
    args1.insert(args1.end(), names.begin(), names.end());
    args4.insert(args4.end(), names.begin(), names.end());
    CliRun r1 = one.Run(args1), r4 = four.Run(args4);
    EXPECT_EQ(r1.status, 2) << mode;
    EXPECT_EQ(r4.status, r1.status) << mode;
    EXPECT_EQ(r4.out, r1.out) << mode;
    EXPECT_EQ(r4.err, r1.err) << mode;
    if (!*mode) {
      // Into a pipe, a job whose turn it is writes as it formats.
      for (const char* jobs : {"1", "4"}) {
        args1[2] = jobs;
        CliRun piped = RunThroughPipe(one, args1);
        EXPECT_EQ(piped.status, r1.status) << jobs;
        EXPECT_TRUE(piped.out == r1.out) << jobs;
        EXPECT_EQ(piped.err, r1.err) << jobs;
      }
    }
    for (const std::string& n : names) {
      EXPECT_EQ(four.Read(n), one.Read(n)) << mode << " " << n;
      std::string backup = BackupName(n);
      EXPECT_EQ(four.Read(backup), one.Read(backup)) << mode << " " << backup;
    }
  }
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

// A temporary file of the run in the working folder, if one is there now.
bool TempFileInWork(const CliFolder& folder) {
  for (const auto& entry : fs::directory_iterator(folder.Path("")))
    if (entry.path().filename().string().rfind(".vorn-", 0) == 0) return true;
  return false;
}

std::string BigText() {
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "select a, b, c from t where x = 1 and y = 2 order by a;\n";
  return text;
}

// Large files go to standard output as they are formatted when their turn
// has come, through a temporary file when formatted ahead of it: the bytes
// are the same whatever standard output is and however many jobs run.
TEST(Cli, LargeFilesToStandardOutputGiveTheSameBytesEveryWay) {
  CliFolder folder;
  const std::string big = BigText();
  for (const char* name : {"big.sql", "big2.sql"}) folder.Write(name, big);
  for (const char* name : {"small.sql", "small2.sql"}) folder.Write(name, kBasic);
  std::string words;
  while (words.size() < (9 << 20)) words += kWords;
  folder.Write("words.txt", words);  // no SQL: through unchanged
  const std::vector<std::string> files = {"small.sql", "big.sql", "words.txt", "big2.sql", "small2.sql"};
  std::vector<std::string> args = {"--no-config", "-j", "1", "big.sql"};
  const std::string bigOut = folder.Run(args).out;
  ASSERT_GT(bigOut.size(), big.size());
  std::string expected;
  for (const std::string& f : files)
    expected += f.rfind("big", 0) == 0 ? bigOut : f.rfind("small", 0) == 0 ? kBasicOut : *folder.Read(f);
  args.pop_back();
  args.insert(args.end(), files.begin(), files.end());
  for (const char* jobs : {"1", "3"}) {
    args[2] = jobs;
    for (bool pipe : {false, true}) {
      CliRun run = pipe ? RunThroughPipe(folder, args) : folder.Run(args);
      EXPECT_EQ(run.status, 0) << run.err;
      EXPECT_TRUE(run.out == expected) << jobs << (pipe ? " into a pipe" : " into a file");
    }
  }
  EXPECT_EQ(folder.TempFilesLeft(), 0u);
}

// Interrupted while it formats into the temporary file beside the output
// file: the temporary file goes with it, the output file is as it was.
TEST(Cli, TemporaryFilesGoWhenInterrupted) {
  CliFolder folder;
  folder.Write("big.sql", BigText());
  folder.Write("out.sql", "keep\n");
  pid_t pid = folder.Start({"--no-config", "big.sql", "-o", "out.sql"}, STDIN_FILENO,
                           folder.root() / "stdout");
  for (int i = 0; i < 5000 && !TempFileInWork(folder); ++i) usleep(200);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) GTEST_SKIP() << "formatted before the interrupt came";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(folder.Read("out.sql"), "keep\n");
  EXPECT_FALSE(TempFileInWork(folder));
  EXPECT_EQ(folder.TempFilesLeft(), 0u);
}

// Interrupted while it formats a file in place: the file goes back under its
// own name and the old backup under its name, so that a second run cannot
// take a half-written file for the text and drop the only copy.
TEST(Cli, InterruptedInPlaceLeavesTheFileAndItsBackupAsTheyWere) {
  CliFolder folder;
  const std::string text = BigText();
  const std::string oldBackup = "an older backup\n";
  folder.Write("big.sql", text);
  folder.Write("big.sq~", oldBackup);
  pid_t pid = folder.Start({"--no-config", "-i", "big.sql"}, STDIN_FILENO, folder.root() / "stdout");
  // Once its temporary file is there, the file is being formatted.
  for (int i = 0; i < 5000 && !TempFileInWork(folder); ++i) usleep(200);
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) GTEST_SKIP() << "formatted before the interrupt came";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_TRUE(folder.Read("big.sql") == text) << "the file is not its text";
  EXPECT_EQ(folder.Read("big.sq~"), oldBackup);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path("")), {}), 2);  // no temporary file beside them
}

}  // namespace
}  // namespace vorn::testing

namespace vorn::testing {
namespace {

// -r in a git work tree: hidden folders, .gitignore and .vornignore (each in
// the folder it stands in, with negation), links out of the tree; each skip
// shown with --verbose. A work tree is a folder with a .git holding HEAD,
// objects/ and refs/.
TEST(Cli, RecursiveSkipsHiddenIgnoredAndLinksOutOfTheTree) {
  CliFolder folder;
  const std::string q = "select a from t;\n";
  folder.Write("repo/.git/HEAD", "ref: refs/heads/main\n");
  fs::create_directories(folder.Path("repo/.git/objects"));
  fs::create_directories(folder.Path("repo/.git/refs/heads"));
  folder.Write("repo/.gitignore", "node_modules/\n/build\n");
  folder.Write("repo/src/.vornignore", "# generated\ngen*.sql\n!gen_keep.sql\nold/\n");
  for (const char* name : {"repo/a.sql", "repo/.hidden/h.sql", "repo/node_modules/m/x.sql",
                           "repo/build/b.sql", "repo/src/build/kept.sql", "repo/src/gen1.sql",
                           "repo/src/gen_keep.sql", "repo/src/sub/gen2.sql", "repo/src/old/o.sql",
                           "repo/gen3.sql", "outside/o.sql"})
    folder.Write(name, q);
  fs::create_symlink("../../outside/o.sql", folder.Path("repo/src/out.sql"));
  fs::create_symlink("../a.sql", folder.Path("repo/src/in.sql"));
  fs::create_directory_symlink("../../outside", folder.Path("repo/src/outdir"));

  CliRun run = folder.Run({"--no-config", "-i", "--no-backup", "--verbose", "-r", "repo"});
  EXPECT_EQ(run.status, 0) << run.err;
  // Formatted: the plain files, the negated one, a build folder that the
  // anchored /build does not name, a link inside the tree (once).
  for (const char* name : {"repo/a.sql", "repo/src/gen_keep.sql", "repo/src/build/kept.sql", "repo/gen3.sql"})
    EXPECT_NE(folder.Read(name), q) << name;
  for (const char* name : {"repo/.hidden/h.sql", "repo/node_modules/m/x.sql", "repo/build/b.sql",
                           "repo/src/gen1.sql", "repo/src/sub/gen2.sql", "repo/src/old/o.sql", "outside/o.sql"})
    EXPECT_EQ(folder.Read(name), q) << name;
  const std::string outside = fs::canonical(folder.Path("outside/o.sql")).string();
  for (const std::string& line :
       {std::string("repo/.git: skipped: a hidden folder\n"), std::string("repo/.hidden: skipped: a hidden folder\n"),
        std::string("repo/build: skipped: ignored by .gitignore\n"),
        std::string("repo/node_modules: skipped: ignored by .gitignore\n"),
        std::string("repo/src/gen1.sql: skipped: ignored by .vornignore\n"),
        std::string("repo/src/old: skipped: ignored by .vornignore\n"),
        std::string("repo/src/out.sql: skipped: a link out of the tree (to " + outside + ")\n"),
        std::string("repo/src/outdir: skipped: a link to a folder\n"),
        std::string("repo/src/sub/gen2.sql: skipped: ignored by .vornignore\n")})
    EXPECT_NE(run.err.find(line), std::string::npos) << line << "in\n" << run.err;

  // Outside a work tree .gitignore means nothing; without --verbose no skip is shown.
  fs::remove_all(folder.Path("repo/.git"));
  run = folder.Run({"--no-config", "--check", "-r", "repo"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("repo/build/b.sql\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err.find("skipped"), std::string::npos) << run.err;
  // A folder given is walked even when an ignore file names it.
  run = folder.Run({"--no-config", "--check", "-r", "repo/src/old"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.out.find("repo/src/old/o.sql\n"), std::string::npos) << run.out;
}

}  // namespace
}  // namespace vorn::testing
