/*
 * Runs whole batches over real files in a temporary folder and compares the files, their backups
 * and the report afterwards. A list of paths goes into RunBatch, which asks an optional callback
 * before it starts an entry and returns a BatchReport; BatchMessage turns that into the text the
 * checks compare. Entries are taken from last to first, so expected orders and failure indexes run
 * against the order in which the lists are written. The formatter reads the shared formatOptions,
 * which the fixture therefore resets around its tests. The later tests cover job lists as text:
 * parsing, writing, reading from disk, adding and removing entries.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "batch/batch_run.h"
#include "batch/job_list.h"
#include "engine/engine.h"
#include "tests/support/temporary_folder.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

class BatchRunTest : public ::testing::Test {
 protected:
  // formatOptions outlives a single test, so a value set in one, such as keywordCase = 2 below,
  // would change the layout expected by the next. Resetting on both sides also shields tests that
  // don't use this fixture.
  void SetUp() override { formatOptions = FormatOptions(); }
  void TearDown() override { formatOptions = FormatOptions(); }

  std::string Path(const std::string& name) const { return dir_.File(name); }

  // GoogleTest builds a new fixture object for each test, so tests can reuse names such as a.sql
  // without meeting each other's files.
  testing::TempDir dir_;
};

const std::string kQuery = "select a, b from t;\n";
const std::string kQueryLaidOut = "SELECT    a, b \nFROM      t; \n \n";

TEST_F(BatchRunTest, CountsTheFormattedFilesAndNamesTheOthers) {
  const std::vector<std::string> entries = {Path("a.sql"), Path("missing.sql"), Path("c.sql")};
  WriteFile(entries[0], kQuery);
  WriteFile(entries[2], kQuery);
  std::vector<std::string> order;
  // The callback's number counts from 1 in processing order, not list order: c.sql is 1,
  // missing.sql 2 and a.sql 3. Returning true lets the run go on.
  BatchReport report = RunBatch(entries, [&](int number, int total, const std::string& path) {
    EXPECT_EQ(total, 3);
    EXPECT_EQ(number, int(order.size()) + 1);
    order.push_back(path);
    return true;
  });
  // From the last entry to the first.
  EXPECT_EQ(order, (std::vector<std::string>{entries[2], entries[1], entries[0]}));
  EXPECT_EQ(report.formatted, 2);
  EXPECT_EQ(BatchMessage(report),
            "Finished formatting 2 files.\n\nNot formatted, left as they were:\n" +
                Path("missing.sql") + ": no such file");
  for (const char* name : {"a", "c"}) {
    EXPECT_EQ(ReadFile(Path(std::string(name) + ".sql")), kQueryLaidOut) << name;
    EXPECT_EQ(ReadFile(Path(std::string(name) + ".sq~")), kQuery) << name;
  }
  // A missing entry must leave nothing behind, neither an empty file under its name nor a backup.
  EXPECT_FALSE(fs::exists(Path("missing.sql")));
  EXPECT_FALSE(fs::exists(Path("missing.sq~")));
}

TEST_F(BatchRunTest, EmptyListAndEmptyEntriesFormatNothing) {
  EXPECT_EQ(BatchMessage(RunBatch({})), "Finished formatting 0 files.");
  WriteFile(Path("one.sql"), kQuery);
  int asked = 0;
  // Empty entries are dropped before counting, so three entries give a total of 1 and a single
  // call.
  BatchReport report = RunBatch({"", Path("one.sql"), ""}, [&](int, int total, const std::string&) {
    EXPECT_EQ(total, 1);
    return ++asked > 0;
  });
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(BatchMessage(report), "Finished formatting 1 files.");
}

TEST_F(BatchRunTest, FailedFormattingRestoresTheFileByteForByte) {
  // Text without SQL, and a quote that never closes (the scanner gives up):
  // both fail after the move to the backup name.
  const std::string noSql = std::string("just words\r\n\xff\x00 more\n", 19);
  const std::string unclosed = "select 'x" + std::string(20000, 'a') + "\r\n";
  WriteFile(Path("notes.sql"), noSql);
  WriteFile(Path("long.sql"), unclosed);
  WriteFile(Path("long.sq~"), "an old backup");
  BatchReport report = RunBatch({Path("notes.sql"), Path("long.sql")});
  EXPECT_EQ(report.formatted, 0);
  ASSERT_EQ(report.failures.size(), 2u);
  // long.sql is last in the list and so fails first, which puts it at index 0.
  EXPECT_EQ(report.failures[0].result, kScannerOverflow);
  EXPECT_EQ(report.failures[1].result, kNoSqlFound);
  EXPECT_EQ(ReadFile(Path("notes.sql")), noSql);
  EXPECT_EQ(ReadFile(Path("long.sql")), unclosed);
  const std::string message = BatchMessage(report);
  EXPECT_NE(message.find(Path("notes.sql") + ": no SQL statements found"), std::string::npos)
      << message;
  EXPECT_NE(message.find(Path("long.sql") + ": a token longer than"), std::string::npos) << message;
}

TEST_F(BatchRunTest, WhatIsNoRegularFileIsNotOpened) {
  // A reader of a pipe waits for a writer that never comes.
  ASSERT_EQ(::mkfifo(Path("pipe.sql").c_str(), 0600), 0);
  fs::create_directory(Path("folder.sql"));
  WriteFile(Path("q.sql"), kQuery);
  // The run gets its own thread so that a hang becomes a test failure. The future of std::async
  // blocks in its destructor until the thread ends, so the timeout branch has to release the
  // pipe's reader before FAIL returns from the test.
  auto run = std::async(std::launch::async, [&] {
    return RunBatch({Path("q.sql"), Path("folder.sql"), Path("pipe.sql")});
  });
  if (run.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    ::close(::open(Path("pipe.sql").c_str(), O_WRONLY));  // let it go, then fail
    run.wait();
    FAIL() << "the run waited on the pipe";
  }
  const BatchReport report = run.get();
  EXPECT_EQ(report.formatted, 1);
  EXPECT_EQ(BatchMessage(report), "Finished formatting 1 files.\n\nNot formatted, left as they were:\n" +
                                      Path("pipe.sql") + ": not a regular file\n" +
                                      Path("folder.sql") + ": not a regular file");
  // The entries must also still be what they were, not moved to a backup name or replaced by a
  // regular file.
  EXPECT_TRUE(fs::is_fifo(Path("pipe.sql")));
  EXPECT_TRUE(fs::is_directory(Path("folder.sql")));
}

TEST(BatchMessage, NamesTheFirstFailuresAndCountsTheRest) {
  BatchReport report;
  report.formatted = 7;
  // The message names at most 40 failures: of these 45, /f0 to /f39 are listed and 45 - 40 = 5 are
  // only counted.
  for (int i = 0; i < 45; ++i) report.failures.push_back({"/f" + std::to_string(i), kNoSqlFound, "no SQL statements found"});
  const std::string message = BatchMessage(report);
  EXPECT_TRUE(message.starts_with("Finished formatting 7 files.\n\nNot formatted, left as they "
                                  "were:\n/f0: no SQL statements found\n"));
  EXPECT_NE(message.find("\n/f39: no SQL statements found\nand 5 more files."), std::string::npos);
  EXPECT_EQ(message.find("/f40"), std::string::npos);
}

TEST_F(BatchRunTest, EveryFileStartsFromTheOptionsOfThePress) {
  // EXEC SQL moves startIndent to its column; the next file must not start there.
  WriteFile(Path("host.pc"), "int f() {\n    EXEC SQL select a into :x from t;\n}\n");
  WriteFile(Path("pure.sql"), kQuery);
  formatOptions.keywordCase = 2;
  // host.pc stands last so that it is formatted first; in the other order a startIndent left over
  // from it could not reach pure.sql.
  BatchReport report = RunBatch({Path("pure.sql"), Path("host.pc")});
  EXPECT_EQ(report.formatted, 2);
  // Lower-case keywords show that the caller's keywordCase = 2 reached this file, and the first
  // column shows that the indent of host.pc did not.
  EXPECT_EQ(ReadFile(Path("pure.sql")), "select    a, b \nfrom      t; \n \n");
  EXPECT_EQ(formatOptions.startIndent, 0);
  EXPECT_EQ(formatOptions.keywordCase, 2);
}

TEST_F(BatchRunTest, StopLeavesTheRestUntouched) {
  const std::vector<std::string> entries = {Path("a.sql"), Path("b.sql"), Path("c.sql")};
  for (const std::string& e : entries) WriteFile(e, kQuery);
  // The callback is asked before an entry is touched. Number 1 (c.sql) gets true and is formatted;
  // number 2 (b.sql) gets false, which ends the run with b.sql and a.sql not started.
  BatchReport report =
      RunBatch(entries, [](int number, int, const std::string&) { return number < 2; });
  EXPECT_EQ(report.formatted, 1);
  EXPECT_EQ(report.notStarted, 2);
  EXPECT_EQ(ReadFile(entries[2]), kQueryLaidOut);
  EXPECT_EQ(ReadFile(entries[0]), kQuery);
  EXPECT_FALSE(fs::exists(Path("a.sq~")));
  EXPECT_EQ(BatchMessage(report),
            "Finished formatting 1 files.\n\nStopped: 2 more files were not started.");
}

// ---- Job lists.

struct ParseCase {
  const char* name;
  // A std::string rather than a char pointer, because one case holds a NUL and needs its explicit
  // length of 7.
  std::string text;
  std::vector<std::string> entries;
};

TEST(JobList, ReadsWordsAndQuotedEntries) {
  const ParseCase cases[] = {
      {"one a line", "/a/x.sql\r\n/a/y.sql\r\n", {"/a/x.sql", "/a/y.sql"}},
      {"two on a line", "/a/x.sql /a/y.sql\n", {"/a/x.sql", "/a/y.sql"}},
      {"every white space", " \t/a\v/b\f/c\r\n\n", {"/a", "/b", "/c"}},
      {"a blank splits an old entry", "/my dir/q.sql", {"/my", "dir/q.sql"}},
      {"quoted, with a blank", "\"/my dir/q.sql\"\r\n/b.sql\r\n", {"/my dir/q.sql", "/b.sql"}},
      {"quoted across a line break", "\"/a\r\nb\" /c", {"/a\r\nb", "/c"}},
      {"a quote inside a word", "/a\"b /c", {"/a\"b", "/c"}},
      {"unclosed quote", "/a \"/b c", {"/a", "/b c"}},
      {"empty quotes", "\"\" /a", {"/a"}},
      {"a NUL names no file", std::string("/a\0b /c", 7), {"/c"}},
      {"empty", "", {}},
  };
  // A quote opens a quoted entry only at the start of a word, and an unclosed one runs to the end
  // of the text.
  for (const ParseCase& c : cases) EXPECT_EQ(ParseJobList(c.text), c.entries) << c.name;
}

TEST(JobList, WritesLastToFirstAndReadsBackReversed) {
  const std::vector<std::string> entries = {"/a/one.sql", "", "/my dir/two.sql", "/b/three\tx"};
  const std::string text = JobListText(entries);
  // Entries holding white space, a tab included, are written in quotes, since a bare blank would
  // split them on reading. The empty entry gets no line.
  EXPECT_EQ(text, "\"/b/three\tx\"\r\n\"/my dir/two.sql\"\r\n/a/one.sql\r\n");
  EXPECT_EQ(ParseJobList(text),
            (std::vector<std::string>{"/b/three\tx", "/my dir/two.sql", "/a/one.sql"}));
}

TEST(JobList, LeavesOutWhatWouldNotReadBack) {
  std::vector<std::string> left;
  // A quote inside a word reads back as it is, so /a"b is kept. The entry with a blank would need
  // quotes around it, and its own quote would close them early; the one starting with a quote
  // would open a quoted entry. Both go to left, also last to first.
  const std::string text = JobListText({"/a\"b", "/c \"d", "\"e", "/f"}, &left);
  EXPECT_EQ(text, "/f\r\n/a\"b\r\n");
  EXPECT_EQ(left, (std::vector<std::string>{"\"e", "/c \"d"}));
}

TEST_F(BatchRunTest, ReadJobListRefusesWhatIsNotAFile) {
  // The stale entry shows that a failed read empties the caller's list instead of leaving old
  // paths in it.
  std::vector<std::string> entries = {"stale"};
  EXPECT_FALSE(ReadJobList(Path("missing.lis"), entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(fs::exists(Path("missing.lis")));
  EXPECT_FALSE(ReadJobList(dir_.path().string(), entries));
  WriteFile(Path("jobs.lis"), "/x.sql \"/y z.sql\"\r\n");
  ASSERT_TRUE(ReadJobList(Path("jobs.lis"), entries));
  EXPECT_EQ(entries, (std::vector<std::string>{"/x.sql", "/y z.sql"}));
}

TEST(JobList, DuplicatesIgnoreCase) {
  std::vector<std::string> entries;
  EXPECT_TRUE(AddEntry(entries, "/Dir/Query.SQL"));
  // The refused entry is not added, so the size at the end is 2 after three calls.
  EXPECT_FALSE(AddEntry(entries, "/dir/query.sql"));
  EXPECT_TRUE(AddEntry(entries, "/dir/query.sq"));
  EXPECT_EQ(entries.size(), 2u);
}

TEST(JobList, RemoveTakesAtMost256LowestHighestFirst) {
  std::vector<int> selected;
  for (int i = 0; i < 300; ++i) selected.push_back(i * 2);
  std::vector<int> order = RemovalOrder(selected);
  ASSERT_EQ(order.size(), 256u);
  // Selected are 0, 2, ... 598. The lowest 256 end at 255 * 2 = 510, and the order starts there:
  // taking out the highest index first leaves the lower ones valid.
  EXPECT_EQ(order.front(), 510);
  EXPECT_EQ(order.back(), 0);
  EXPECT_TRUE(std::is_sorted(order.rbegin(), order.rend()));
  EXPECT_EQ(RemovalOrder({3, 7}), (std::vector<int>{7, 3}));
  EXPECT_TRUE(RemovalOrder({}).empty());
}

}  // namespace
}  // namespace vorn
