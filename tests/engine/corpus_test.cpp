// Real SQL files through the engine: each formats (no SQL and the scanner's
// overflow are the only other results), keeps its text (engine_invariants.h),
// and a pure-SQL result formatted again comes back unchanged. The files are the
// test corpus, the examples and, when installed (bash scripts/deps corpus), the
// SQL files of the benchmark corpus; VORN_SQL_CORPUS names another folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/engine_run.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/visible_text.h"
#include "tests/support/engine_invariants.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::CheckRun;
using testing::Format;
using testing::EngineRun;
using testing::ReadFile;
using testing::SameText;

const char* const kPure = "Treat the text as pure SQL\n";

// Every regular file under folder whose name ends with one of the extensions
// (any file when none is given), in path order.
std::vector<fs::path> FilesUnder(const fs::path& folder, std::vector<std::string> extensions = {}) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    const std::string ext = entry.path().extension().string();
    if (extensions.empty() || std::find(extensions.begin(), extensions.end(), ext) != extensions.end()) {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Runs every check on one file and counts it when it is pure SQL.
void CheckFile(const fs::path& path, int* pureFiles) {
  SCOPED_TRACE(path.string());
  const std::string text = ReadFile(path.string());
  const EngineRun run = Format(text);
  ASSERT_TRUE(run.result == kFormatDone || run.result == kNoSqlFound ||
              run.result == kScannerOverflow)
      << "result " << run.result;
  EXPECT_EQ(CheckRun(text, 0, LineEnds::kFromInput, run), "");
  FormatOptions noChange;
  noChange.keywordCase = 1;
  const EngineRun unchangedCase = Format(text, noChange);
  EXPECT_EQ(CheckRun(text, 1, LineEnds::kFromInput, unchangedCase), "");

  if (run.result != kFormatDone || std::find(run.status.begin(), run.status.end(), kPure) == run.status.end()) {
    return;
  }
  ++*pureFiles;
  const EngineRun again = Format(run.output);
  EXPECT_EQ(again.result, kFormatDone);
  EXPECT_TRUE(SameText(run.output, again.output)) << "formatting the output again changed it";
}

TEST(CorpusTest, TestCorpusAndExamples) {
  int pureFiles = 0;
  std::vector<fs::path> files = FilesUnder(fs::path(VORN_TEST_DATA) / "corpus");
  for (const fs::path& f : FilesUnder(fs::path(VORN_TEST_DATA) / ".." / ".." / "examples")) {
    files.push_back(f);
  }
  for (const fs::path& f : files) CheckFile(f, &pureFiles);
  EXPECT_GT(pureFiles, 0);
}

TEST(CorpusTest, BenchmarkCorpus) {
  const char* named = std::getenv("VORN_SQL_CORPUS");
  const fs::path folder = named ? named : "/usr/share/postgresql/15";
  if (!fs::is_directory(folder)) {
    GTEST_SKIP() << folder << " is missing: bash scripts/deps corpus installs it";
  }
  int pureFiles = 0;
  const std::vector<fs::path> files = FilesUnder(folder, {".sql"});
  for (const fs::path& f : files) CheckFile(f, &pureFiles);
  EXPECT_GT(pureFiles, 0);
  std::printf("%zu files, %d of them pure SQL\n", files.size(), pureFiles);
}

// The checks themselves: each broken run below must be caught, each sound one
// must pass.
struct InvariantCase {
  const char* name;
  std::string input;
  int32_t keywordCase;
  LineEnds ends;
  EngineRun run;
  bool holds;
};

void PrintTo(const InvariantCase& c, std::ostream* os) { *os << c.name; }

const std::string kEmbeddedStatus = "Treat the text as embedded SQL\n";
const std::string kHost = "int  x;\n  EXEC SQL select a from t where b = ';';\n\tdone();";

const InvariantCase kInvariantCases[] = {
    {"PureRelaidHolds", "select a,b from t;", 0, LineEnds::kFromInput,
     {0, "SELECT    a, b \nFROM      t; \n \n", {kPure}}, true},
    {"PureLetterChanged", "select a,b from t;", 0, LineEnds::kFromInput,
     {0, "SELECT    a, c \nFROM      t; \n \n", {kPure}}, false},
    {"PureByteDropped", std::string("select a\0b from t;", 18), 0, LineEnds::kFromInput,
     {0, "SELECT    ab \nFROM      t; \n \n", {kPure}}, false},
    {"NoChangeKeepsCase", "select a from t;", 1, LineEnds::kFromInput,
     {0, "SELECT    a \nFROM      t; \n \n", {kPure}}, false},
    {"EmbeddedHostKept", kHost, 0, LineEnds::kFromInput,
     {0, "int  x;\n  EXEC SQL \n  SELECT    a \n  FROM      t \n  WHERE     b = ';'; \n\n\tdone();",
      {kEmbeddedStatus}}, true},
    {"EmbeddedHostBlankLost", kHost, 0, LineEnds::kFromInput,
     {0, "int x;\n  EXEC SQL \n  SELECT    a \n  FROM      t \n  WHERE     b = ';'; \n\n\tdone();",
      {kEmbeddedStatus}}, false},
    {"EmbeddedHostGainsBlank", kHost, 0, LineEnds::kFromInput,
     {0, "int  x;\n  EXEC SQL \n  SELECT    a \n  FROM      t \n  WHERE     b = ';'; \n\n\tdone( );",
      {kEmbeddedStatus}}, false},
    {"LineCommentHidesSemicolon", "EXEC SQL select a -- ; x\n from t; y  z", 1, LineEnds::kFromInput,
     {0, "EXEC SQL \nselect    a \n-- ; x \nfrom      t; \n y  z", {kEmbeddedStatus}}, true},
    {"CrLfOutputWithBareLf", "select a\r\nfrom t;", 0, LineEnds::kFromInput,
     {0, "SELECT    a \r\nFROM      t; \n", {kPure}}, false},
    {"NoSqlWithOutput", "hello", 0, LineEnds::kFromInput, {kNoSqlFound, "hello", {}}, false},
    {"InternalError", "select a from t;", 0, LineEnds::kFromInput,
     {kScannerInternalError, "", {kPure}}, false},
};

class InvariantCheckTest : public ::testing::TestWithParam<InvariantCase> {};

TEST_P(InvariantCheckTest, CatchesWhatIsBroken) {
  const InvariantCase& c = GetParam();
  const std::string broken = CheckRun(c.input, c.keywordCase, c.ends, c.run);
  EXPECT_EQ(broken.empty(), c.holds) << broken;
}

INSTANTIATE_TEST_SUITE_P(Invariants, InvariantCheckTest, ::testing::ValuesIn(kInvariantCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorn
