// vorn-format's jobs under faults injected in the file layer: each fault
// gives exit status 2 and a message naming the file, and leaves the file,
// its backup and the output file as they were, with no temporary file.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "cli/format_job.h"
#include "fileio/copy_read.h"
#include "cli_harness.h"
#include "support/fault_disk.h"

namespace vorn::testing {
namespace {

using cli::Job;
using cli::JobResult;
using cli::JobSettings;
using cli::Mode;

// The formatted text differs from the input, so comparing a file with one or the other tells
// whether the job replaced it.
const std::string kText = "select a from t;\n";
const std::string kFormatted = Lines({"SELECT    a ", "FROM      t; ", " "});

// One row of the table: the faults to inject, the settings they act on, and what the job must
// report and leave on disk.
struct JobFault {
  const char* name;
  Mode mode;
  std::vector<Fault> faults;
  int status;
  // BACKUP and OUT stand for paths known only once the test's folder exists. A line break
  // separates errors that the job reports as separate messages.
  std::string message;           // the job's error, after "NAME: "
  // The output value must be set: the test dereferences it except after a successful job in output
  // file mode, where it expects kFormatted instead.
  std::optional<std::string> file, backup, output;  // afterwards (q.sql, q.sq~, out.sql)
  std::optional<std::string> emitted;               // standard input given back
};

// The system's wording for EIO and ENOSPC, which the job's messages end with. Both strings must
// stay above the table, whose rows are built from them during the same start-up initialisation.
const std::string kEio = "Input/output error";
const std::string kFull = "No space left on device";
// The number after the operation picks which call fails, so it depends on the order of the job's
// steps. In place, failing rename 1 gives the backup message and failing rename 2 the one about
// putting the text in its place; after either, the old text and the older backup must both be
// there. In output file mode rename 1 already concerns the output file. A refused hard link is no
// failure: that row expects status 0 and a normal backup. Adding or reordering file operations in
// the job can shift these numbers.
const JobFault kJobFaults[] = {
    {"InPlaceDone", Mode::kInPlace, {}, 0, "", kFormatted, kText, "out", std::nullopt},
    {"InPlaceNoTemporaryFileBeside", Mode::kInPlace, {{DiskOp::kMakeTemp, 1, ENOSPC}}, 2,
     "cannot create a temporary file beside it: " + kFull + "; the file is unchanged", kText, "older", "out",
     std::nullopt},
    {"InPlaceFsyncFails", Mode::kInPlace, {{DiskOp::kSync, 1, EIO}}, 2,
     "cannot write the formatted text: " + kEio + "; the file is unchanged", kText, "older", "out", std::nullopt},
    {"InPlaceBackupCannotBeMade", Mode::kInPlace, {{DiskOp::kRename, 1, EIO}}, 2,
     "cannot move the file to its backup name BACKUP: " + kEio + "; not formatted", kText, "older", "out",
     std::nullopt},
    {"InPlaceRenameOverTheFileFails", Mode::kInPlace, {{DiskOp::kRename, 2, EIO}}, 2,
     "cannot put the formatted text in its place: " + kEio + "; the file is unchanged", kText, "older", "out",
     std::nullopt},
    {"InPlaceWithoutHardLinks", Mode::kInPlace, {{DiskOp::kLink, 1, EPERM, true}}, 0, "", kFormatted, kText, "out",
     std::nullopt},
    {"OutputFileFsyncFails", Mode::kOutputFile, {{DiskOp::kSync, 1, EIO}}, 2,
     "cannot write OUT: " + kEio + "; it is unchanged", kText, "older", "out", std::nullopt},
    {"OutputFileRenameFails", Mode::kOutputFile, {{DiskOp::kRename, 1, EIO}}, 2,
     "cannot write OUT: " + kEio + "; it is unchanged", kText, "older", "out", std::nullopt},
    {"OutputFileNoTemporaryFile", Mode::kOutputFile, {{DiskOp::kMakeTemp, 1, ENOENT}}, 2,
     "cannot write OUT: No such file or directory", kText, "older", "out", std::nullopt},
    {"InPlaceReadFails", Mode::kInPlace, {{DiskOp::kRead, 1, EIO}}, 2,
     "input in flex scanner failed\ncannot read the file: " + kEio + "; the file is unchanged", kText, "older",
     "out", std::nullopt},
    {"InPlaceDiskFullWhileWriting", Mode::kInPlace, {{DiskOp::kWrite, 1, ENOSPC}}, 2,
     "cannot write the formatted text: " + kFull + "; the file is unchanged", kText, "older", "out", std::nullopt},
    {"OutputFileReadFails", Mode::kOutputFile, {{DiskOp::kRead, 2, EIO}}, 2,
     "input in flex scanner failed\ncannot read the file: " + kEio, kText, "older", "out", std::nullopt},
    {"OutputFileDiskFullWhileWriting", Mode::kOutputFile, {{DiskOp::kWrite, 1, ENOSPC}}, 2,
     "cannot write OUT: " + kFull, kText, "older", "out", std::nullopt},
};

// GoogleTest finds this by argument type and prints the row's name in failures instead of its raw
// bytes.
void PrintTo(const JobFault& c, std::ostream* os) { *os << c.name; }

class JobFaultTest : public ::testing::TestWithParam<JobFault> {};

TEST_P(JobFaultTest, LeavesEverythingAsItWas) {
  const JobFault& c = GetParam();
  CliFolder folder;
  // The three files start with different contents, so a mix-up between file, backup and output
  // shows in the final comparisons.
  folder.Write("q.sql", kText);
  folder.Write("q.sq~", "older");
  folder.Write("out.sql", "out");
  const std::string file = folder.Path("q.sql").string(), out = folder.Path("out.sql").string();
  Job job{{file, false, {}}, FormatOptions{}};
  JobSettings settings;
  settings.mode = c.mode;
  settings.outputPath = out;
  JobResult r;
  {
    // The fault layer lives only for the job: it is set up after the folder is filled and
    // destroyed before the results are read back.
    FaultDisk disk;
    for (const Fault& f : c.faults) disk.Add(f);
    r = cli::FormatJob(job, settings);
  }
  EXPECT_EQ(r.status, c.status);
  std::string message = c.message;
  // Only the first occurrence is replaced, so a row can use each placeholder once.
  if (auto at = message.find("BACKUP"); at != std::string::npos)
    message.replace(at, 6, folder.Path("q.sq~").string());
  if (auto at = message.find("OUT"); at != std::string::npos) message.replace(at, 3, out);
  std::vector<std::string> errors;
  for (const auto& m : r.messages)
    if (m.level == cli::Level::kError) errors.push_back(m.text);
  if (c.message.empty()) {
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty vector.
    EXPECT_TRUE(errors.empty()) << errors.front();
  } else {
    // Each line of the message names the file.
    std::vector<std::string> expected;
    // The last line has no line break, so min turns npos into the size and the next start passes
    // it, ending the loop. For "ab\ncd" the pieces run from 0 to 2 and from 3 to 5, then the start
    // is 6, beyond size 5.
    for (size_t at = 0, end; at <= message.size(); at = end + 1) {
      end = std::min(message.find('\n', at), message.size());
      expected.push_back(file + ": " + message.substr(at, end - at));
    }
    EXPECT_EQ(errors, expected);
  }
  EXPECT_EQ(folder.Read("q.sql"), c.file);
  EXPECT_EQ(folder.Read("q.sq~"), c.backup);
  EXPECT_EQ(folder.Read("out.sql"), c.mode == Mode::kOutputFile && c.status == 0 ? kFormatted : *c.output);
  // The three entries are the files written above; a temporary file left behind would make a
  // fourth.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path("")), {}), 3);
}

INSTANTIATE_TEST_SUITE_P(Cli, JobFaultTest, ::testing::ValuesIn(kJobFaults),
                         [](const auto& info) { return std::string(info.param.name); });

// Standard input read from a file in place of the terminal for one job.
class StandardInputFrom {
 public:
  // Keeps a duplicate of the real standard input, since dup2 closes the descriptor it replaces.
  // Each object opens the file anew, so reading starts at its beginning.
  explicit StandardInputFrom(const fs::path& path) : saved_(dup(STDIN_FILENO)) {
    int fd = open(path.c_str(), O_RDONLY);
    dup2(fd, STDIN_FILENO);
    // Descriptor 0 now refers to the same open file, so this one is no longer needed.
    close(fd);
  }
  ~StandardInputFrom() {
    dup2(saved_, STDIN_FILENO);
    close(saved_);
  }

 private:
  int saved_;
};

// Standard input that cannot be formatted goes back to standard output as
// it came; one that cannot be read is an error.
TEST(CliFaults, StandardInputComesBackWhenItCannotBeFormatted) {
  CliFolder folder;
  // The quote is never closed, so formatting fails, and all 20010 bytes must still come back.
  const std::string unclosed = "select 'x" + std::string(20000, 'a') + "\n";
  folder.Write("in", unclosed);
  Job job{{"", true}, FormatOptions{}};
  {
    StandardInputFrom in(folder.Path("in"));
    JobResult r = cli::FormatJob(job, JobSettings{});
    EXPECT_EQ(r.status, 2);
    ASSERT_TRUE(r.emitText);
    // A plain comparison keeps a failure from printing both long strings.
    EXPECT_TRUE(*r.emitText == unclosed);
  }
  {
    StandardInputFrom in(folder.Path("in"));
    // Declared after the redirection, so the file is already open when the fault is set and the
    // fault layer goes first at the end of the block.
    FaultDisk disk(Fault{DiskOp::kRead, 1, EIO});
    JobResult r = cli::FormatJob(job, JobSettings{});
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].text, "<stdin>: cannot read standard input: " + kEio);
  }
}

// Standard output needs a temporary file only for a large input formatted
// ahead of its turn: small files and standard input are formatted in memory.
TEST(CliFaults, StandardOutputWithoutTemporaryFiles) {
  CliFolder folder;
  folder.Write("q.sql", kText);
  folder.Write("in", kText);
  std::string big;
  while (big.size() < (9 << 20)) big += kText;
  // The loop stops at the first size of at least 9437184 bytes: 555129 copies of the 17-byte
  // statement, 9437193 bytes.
  folder.Write("big.sql", big);
  // Stays in force for all three jobs below. The two small ones must succeed in spite of it, and
  // the big one must fail on it.
  FaultDisk disk(Fault{DiskOp::kMakeTemp, 1, ENOENT, true});
  for (bool standardInput : {false, true}) {
    // Empty in the first pass; in the second it redirects standard input until the end of that
    // pass.
    std::optional<StandardInputFrom> in;
    if (standardInput) in.emplace(folder.Path("in"));
    Job job{{standardInput ? "" : folder.Path("q.sql").string(), standardInput}, FormatOptions{}};
    JobResult r = cli::FormatJob(job, JobSettings{});
    EXPECT_EQ(r.status, 0) << standardInput;
    ASSERT_TRUE(r.emitText) << standardInput;
    EXPECT_EQ(*r.emitText, kFormatted);
  }
  Job job{{folder.Path("big.sql").string(), false}, FormatOptions{}};
  JobResult r = cli::FormatJob(job, JobSettings{});
  EXPECT_EQ(r.status, 2);
  // Stops the test here if the count is wrong, before the first message is indexed.
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].text, folder.Path("big.sql").string() + ": cannot create a temporary file in " +
                                    fileio::TempFolder() + ": No such file or directory");
}

}  // namespace
}  // namespace vorn::testing
