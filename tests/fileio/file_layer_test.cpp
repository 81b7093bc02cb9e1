// The file layer under faults injected at its system calls: whatever fails,
// the target and its backup keep their texts and no temporary file stays.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "fileio/copy_read.h"
#include "fileio/temporary_file.h"
#include "fileio/write_whole.h"
#include "support/fault_disk.h"
#include "tests/support/temporary_folder.h"

namespace vorn::testing {
namespace {

namespace fs = std::filesystem;
using fileio::CommitResult;

class FileLayerTest : public ::testing::Test {
 protected:
  std::string Path(const std::string& name) const { return temp_.File(name); }
  void Write(const std::string& name, const std::string& text) const { WriteFile(Path(name), text); }
  std::optional<std::string> Read(const std::string& name) const { return ReadFileIfAny(Path(name)); }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.insert(e.path().filename().string());
    return names;
  }
  static mode_t Mode(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
  }

  TempDir temp_{"vorn-fileio"};
  const fs::path& dir_ = temp_.path();
};

TEST_F(FileLayerTest, TempFileIsPrivateAndGoesOnEveryWayOut) {
  std::string path;
  {
    std::string error;
    auto temp = fileio::TempFile::Create(dir_.string(), &error);
    ASSERT_TRUE(temp) << error;
    path = temp->path();
    EXPECT_EQ(Mode(path), 0600u);
    EXPECT_TRUE(fileio::WriteAll(temp->fd(), "text"));
    auto moved = std::move(*temp);  // the moved-from one removes nothing
    EXPECT_TRUE(fs::exists(path));
  }
  EXPECT_FALSE(fs::exists(path));
  {
    auto kept = fileio::TempFile::Create(dir_.string(), nullptr);
    ASSERT_TRUE(kept);
    path = kept->path();
    kept->Release();
  }
  EXPECT_TRUE(fs::exists(path));

  std::string error;
  EXPECT_FALSE(fileio::TempFile::Create(Path("missing"), &error));
  EXPECT_EQ(error, "No such file or directory");
}

// Each fault with what it leaves: the texts of the target and of its
// backup, and the names in the folder besides those two.
struct CommitFault {
  const char* name;
  std::vector<Fault> faults;
  bool begins;                // a temporary file is made
  bool written;               // the new text reaches it
  CommitResult result;
  const char* target;         // text of q.sql afterwards
  const char* backup;         // text of q.sq~ afterwards
  size_t strays;              // other names left in the folder
};

const CommitFault kCommitFaults[] = {
    {"NoFaultReplacesTheOldBackupLast", {}, true, true, CommitResult::kDone, "new", "old", 0},
    {"TempFolderMissing", {{DiskOp::kMakeTemp, 1, ENOENT}}, false, false, CommitResult::kDone, "old", "older", 0},
    {"DiskFullWhileWriting", {{DiskOp::kWrite, 1, ENOSPC}}, true, false, CommitResult::kDone, "old", "older", 0},
    {"FsyncFails", {{DiskOp::kSync, 1, EIO}}, true, true, CommitResult::kNotWritten, "old", "older", 0},
    {"CloseReportsALateWriteError", {{DiskOp::kClose, 1, EIO}}, true, true, CommitResult::kNotWritten, "old", "older", 0},
    {"ModeCannotBeSet", {{DiskOp::kChangeMode, 1, EPERM}}, true, true, CommitResult::kNotWritten, "old", "older", 0},
    // Renames: 1 the previous text's second name over the backup, 2 the new text over the file.
    {"BackupRenameFails", {{DiskOp::kRename, 1, EIO}}, true, true, CommitResult::kBackupNotMade, "old", "older", 0},
    {"RenameOverTheFileFails", {{DiskOp::kRename, 2, EIO}}, true, true, CommitResult::kNotReplaced, "old", "older", 0},
    // No hard links: renames 1 the old backup aside, 2 the file to the
    // backup name, 3 the new text over the file.
    {"NoHardLinks", {{DiskOp::kLink, 1, EPERM, true}}, true, true, CommitResult::kDone, "new", "old", 0},
    {"NoHardLinksAndTheBackupMoveFails", {{DiskOp::kLink, 1, EPERM, true}, {DiskOp::kRename, 2, EIO}}, true, true,
     CommitResult::kBackupNotMade, "old", "older", 0},
    {"NoHardLinksAndTheRenameOverTheFileFails", {{DiskOp::kLink, 1, EPERM, true}, {DiskOp::kRename, 3, EIO}}, true,
     true, CommitResult::kNotReplaced, "old", "older", 0},
    {"NoNameForTheOldBackup", {{DiskOp::kLink, 1, EPERM}, {DiskOp::kRename, 1, EIO}}, true, true,
     CommitResult::kBackupNotMade, "old", "older", 0},
    // The old backup's second name cannot be removed: it stays beside them.
    {"OldBackupCannotBeRemoved", {{DiskOp::kUnlink, 1, EIO}}, true, true, CommitResult::kDone, "new", "old", 1},
};

void PrintTo(const CommitFault& c, std::ostream* os) { *os << c.name; }

class CommitFaultTest : public FileLayerTest, public ::testing::WithParamInterface<CommitFault> {};

TEST_P(CommitFaultTest, LeavesTheTextsWhole) {
  const CommitFault& c = GetParam();
  Write("q.sql", "old");
  Write("q.sq~", "older");
  ::chmod(Path("q.sql").c_str(), 0640);
  {
    FaultDisk disk;
    for (const Fault& f : c.faults) disk.Add(f);
    std::string error;
    auto out = fileio::Replacement::Begin(Path("q.sql"), &error);
    ASSERT_EQ(bool(out), c.begins) << error;
    if (out) {
      ASSERT_EQ(fileio::WriteAll(out->fd(), "new"), c.written);
      if (c.written) {
        EXPECT_EQ(out->Commit(&error, Path("q.sq~")), c.result) << error;
        if (c.result != CommitResult::kDone) {
          EXPECT_FALSE(error.empty());
        }
      }
    }
  }
  EXPECT_EQ(Read("q.sql"), c.target);
  EXPECT_EQ(Read("q.sq~"), c.backup);
  EXPECT_EQ(Names().size(), 2 + c.strays);
  EXPECT_EQ(Mode(Path("q.sql")), 0640u);
}

INSTANTIATE_TEST_SUITE_P(FileLayer, CommitFaultTest, ::testing::ValuesIn(kCommitFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileLayerTest, WritesThroughALinkAndMakesNewFilesWithTheUmaskMode) {
  Write("real.ini", "old");
  ::chmod(Path("real.ini").c_str(), 0604);
  fs::create_symlink("real.ini", Path("link.ini"));
  std::string error;
  ASSERT_TRUE(fileio::WriteWhole(Path("link.ini"), "new", &error)) << error;
  EXPECT_TRUE(fs::is_symlink(Path("link.ini")));
  EXPECT_EQ(Read("real.ini"), "new");
  EXPECT_EQ(Mode(Path("real.ini")), 0604u);

  ASSERT_TRUE(fileio::WriteWhole(Path("fresh"), "text", &error)) << error;
  EXPECT_EQ(Mode(Path("fresh")), fileio::NewFileMode());
  EXPECT_EQ(Names(), (std::set<std::string>{"fresh", "link.ini", "real.ini"}));
}

// As root over another user's file: the file stays theirs, set-id bits and
// all; where the owner cannot be kept, the set-id bits go.
TEST_F(FileLayerTest, KeepsTheOwnerOrDropsTheSetIdBits) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
  const uid_t nobody = 65534;
  for (bool ownerKept : {true, false}) {
    Write("tool", "old");
    ASSERT_EQ(::chown(Path("tool").c_str(), nobody, nobody), 0);
    ASSERT_EQ(::chmod(Path("tool").c_str(), 06755), 0);
    std::optional<FaultDisk> disk;
    if (!ownerKept) disk.emplace(Fault{DiskOp::kChangeOwner, 1, EPERM});
    std::string error;
    ASSERT_TRUE(fileio::WriteWhole(Path("tool"), "new", &error)) << error;
    disk.reset();
    struct stat st;
    ASSERT_EQ(::stat(Path("tool").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ownerKept ? nobody : 0u) << ownerKept;
    EXPECT_EQ(st.st_gid, ownerKept ? nobody : 0u) << ownerKept;
    EXPECT_EQ(st.st_mode & 07777, ownerKept ? 06755u : 0755u) << ownerKept;
  }
}

// A real full disk: a small tmpfs where the new text does not fit beside
// the old one.
TEST_F(FileLayerTest, FullFileSystemLeavesTheFileAndNoTemporaryFile) {
  const std::string mountPoint = Path("small");
  fs::create_directory(mountPoint);
  if (::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  const std::string file = mountPoint + "/q.sql";
  const std::string old(40000, 'o'), text(40000, 'n');
  std::ofstream(file, std::ios::binary) << old;
  std::string error;
  EXPECT_FALSE(fileio::WriteWhole(file, text, &error));
  EXPECT_EQ(error, "No space left on device");
  std::string now;
  EXPECT_TRUE(fileio::ReadFile(file, now));
  EXPECT_TRUE(now == old);
  EXPECT_EQ(std::distance(fs::directory_iterator(mountPoint), {}), 1);
  ::umount(mountPoint.c_str());
}

TEST_F(FileLayerTest, ReadAndCopyReportFailuresOnTheWay) {
  const std::string big(200000, 'x');
  Write("big", big);
  std::string text;
  {
    FaultDisk disk(Fault{DiskOp::kRead, 2, EIO});  // the first block comes, the second fails
    EXPECT_FALSE(fileio::ReadFile(Path("big"), text));
  }
  EXPECT_TRUE(fileio::ReadFile(Path("big"), text));
  EXPECT_TRUE(text == big);
  {
    FaultDisk disk(Fault{DiskOp::kWrite, 1, ENOSPC, true});
    EXPECT_EQ(fileio::AppendFile(Path("big"), Path("copy")), -1);
    EXPECT_FALSE(fileio::WriteFile(Path("other"), "text"));
  }
  EXPECT_EQ(fileio::AppendFile(Path("big"), Path("copy")), long(big.size()));
  EXPECT_TRUE(fileio::SameContents(Path("big"), Path("copy")));
  Write("longer", big + "y");
  EXPECT_FALSE(fileio::SameContents(Path("big"), Path("longer")));
  EXPECT_FALSE(fileio::SameContents(Path("big"), Path("missing")));
}

}  // namespace
}  // namespace vorn::testing
