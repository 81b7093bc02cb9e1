/*
 * Runs BackupAndFormat on real files in a temporary folder and checks its return code together
 * with what is left on disk. A successful run puts the formatted text in the file and the previous
 * text in a backup whose name ends in a tilde. After a failure, the file and any older backup must
 * be as they were, with nothing added to the folder. Disk errors are produced by a FaultDisk,
 * which is told which operation is to fail and with which errno.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "batch/backup_and_format.h"
#include "engine/engine.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/fault_disk.h"

namespace vorn {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

class BackupAndFormatTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return dir_.File(name); }
  const fs::path& dir() const { return dir_.path(); }

  // GoogleTest builds a new fixture object for each test, so no files carry over from one test to
  // the next.
  testing::TempDir dir_;
};

TEST_F(BackupAndFormatTest, FormatsIntoThePathAndKeepsThePreviousTextInTheBackup) {
  const std::string file = Path("q.sql");
  const std::string text = "select a from t;\n";
  WriteFile(file, text);
  // The backup name replaces the last character with a tilde: q.sql gives q.sq~. An older backup
  // is already there to show that success overwrites it.
  WriteFile(Path("q.sq~"), "an old backup\n");
  EXPECT_EQ(BackupAndFormat({}, file), kFormatDone);
  EXPECT_EQ(ReadFile(Path("q.sq~")), text);
  EXPECT_NE(ReadFile(file), text);
  EXPECT_FALSE(ReadFile(file).empty());
}

TEST_F(BackupAndFormatTest, TextWithoutSqlIsRestoredAndLeavesNoBackup) {
  const std::string file = Path("notes.txt");
  WriteFile(file, "just some words\n");
  EXPECT_EQ(BackupAndFormat({}, file), kNoSqlFound);
  EXPECT_EQ(ReadFile(file), "just some words\n");
  EXPECT_FALSE(fs::exists(Path("notes.tx~")));
}

TEST_F(BackupAndFormatTest, ScannerOverflowRestoresTheFile) {
  const std::string file = Path("long.sql");
  // The quote is never closed, so the scanner meets more than 20000 characters of one string.
  const std::string text = "select 'x" + std::string(20000, 'a') + "\n";
  WriteFile(file, text);
  EXPECT_EQ(BackupAndFormat({}, file), kScannerOverflow);
  EXPECT_EQ(ReadFile(file), text);
  EXPECT_FALSE(fs::exists(Path("long.sq~")));
}

// The old backup goes only when the new text takes the file's place.
TEST_F(BackupAndFormatTest, AFailedRunKeepsTheOldBackup) {
  const std::string text = "select 'x" + std::string(20000, 'a') + "\n";
  for (const std::string& input : {text, std::string("just some words\n")}) {
    const std::string file = Path("q.sql");
    WriteFile(file, input);
    WriteFile(Path("q.sq~"), "an old backup\n");
    EXPECT_NE(BackupAndFormat({}, file), kFormatDone);
    EXPECT_TRUE(ReadFile(file) == input);
    EXPECT_EQ(ReadFile(Path("q.sq~")), "an old backup\n");
    // Two entries, the file and its old backup; a leftover temporary file would make it three.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), {}), 2);
  }
}

// A fault at any step of the run: the file keeps its bytes (CR LF and
// bytes past 0x7F included) and its mode, the old backup its text, and no
// temporary file stays beside them.
TEST_F(BackupAndFormatTest, AFaultOnTheWayLeavesTheFileAndItsBackupByteForByte) {
  using testing::DiskOp;
  using testing::Fault;
  struct Case {
    const char* name;
    // The number in a fault picks the call that fails: rename 1 takes the backup name, rename 2
    // replaces the file. Without hard links one more rename comes first, so the replacement is the
    // third.
    std::vector<Fault> faults;
    int result;
  };
  const Case cases[] = {
      {"the file cannot be opened", {{DiskOp::kOpen, 1, EACCES}}, kInputNotOpened},
      {"a read fails on the way", {{DiskOp::kRead, 2, EIO}}, kScannerReadFailed},
      {"no temporary file beside it", {{DiskOp::kMakeTemp, 1, ENOSPC}}, kOutputNotOpened},
      {"the disk is full", {{DiskOp::kWrite, 1, ENOSPC}}, kOutputWriteFailed},
      {"fsync fails", {{DiskOp::kSync, 1, EIO}}, kOutputWriteFailed},
      {"mode cannot be set", {{DiskOp::kChangeMode, 1, EPERM}}, kOutputWriteFailed},
      {"backup name cannot be taken", {{DiskOp::kRename, 1, EIO}}, kBackupMoveFailed},
      {"rename over the file fails", {{DiskOp::kRename, 2, EIO}}, kReplaceFailed},
      {"no hard links, rename over the file fails", {{DiskOp::kLink, 1, EPERM, true}, {DiskOp::kRename, 3, EIO}},
       kReplaceFailed},
  };
  const std::string file = Path("q.sql");
  const std::string text = "select a, /* \xe9\xff */ b\r\nfrom t where x = 1;\r\n";
  for (const Case& c : cases) {
    WriteFile(file, text);
    WriteFile(Path("q.sq~"), "an old backup\n");
    fs::permissions(file, fs::perms(0640));
    {
      // The inner block ends the faults before the checks below use the disk.
      testing::FaultDisk disk;
      for (const Fault& f : c.faults) disk.Add(f);
      EXPECT_EQ(BackupAndFormat({}, file), c.result) << c.name;
    }
    EXPECT_TRUE(ReadFile(file) == text) << c.name;
    EXPECT_EQ(ReadFile(Path("q.sq~")), "an old backup\n") << c.name;
    EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640)) << c.name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir()), {}), 2) << c.name;
  }
  // The same input succeeds with no fault set, so the failures above came from the faults.
  EXPECT_EQ(BackupAndFormat({}, file), kFormatDone);
  EXPECT_TRUE(ReadFile(Path("q.sq~")) == text);
  // The first line feed must stand directly after a carriage return.
  EXPECT_EQ(ReadFile(file).find("\r\n"), ReadFile(file).find('\n') - 1);  // still CR LF
  EXPECT_EQ(fs::status(file).permissions(), fs::perms(0640));
}

TEST_F(BackupAndFormatTest, RefusesWhatCannotBeMovedAndTouchesNothing) {
  EXPECT_EQ(BackupAndFormat({}, Path("missing.sql")), kBackupMoveFailed);
  EXPECT_FALSE(fs::exists(Path("missing.sql")));
  EXPECT_FALSE(fs::exists(Path("missing.sq~")));

  // A path that is its own backup name must not be deleted as "the old backup".
  const std::string own = Path("q.sq~");
  WriteFile(own, "select a from t;\n");
  // The name already ends in a tilde, so file and backup would be one path.
  EXPECT_EQ(BackupAndFormat({}, own), kBackupMoveFailed);
  EXPECT_EQ(ReadFile(own), "select a from t;\n");
}

}  // namespace
}  // namespace vorn
