// Backup names of -i: one name for every spelling of a path, never a bare "~".
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>

#include "cli/backup_names.h"

namespace vorn::cli {
namespace {

namespace fs = std::filesystem;

class BackupNames : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vorn-backup-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = fs::canonical(pattern);
    fs::create_directories(root_ / "dir" / "sub");
    fs::create_directories(root_ / "a.b");
    fs::create_directory_symlink(root_ / "dir", root_ / "link");
    previous_ = fs::current_path();
    fs::current_path(root_ / "dir");
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  fs::path root_, previous_;
};

TEST_F(BackupNames, OneNameForEverySpelling) {
  const std::string dir = (root_ / "dir").string();
  for (const std::string& path : {std::string("query"), std::string("./query"), dir + "/query",
                                  std::string("sub/../query"), (root_ / "link/query").string()})
    EXPECT_EQ(RunBackupName(path), dir + "/query.~") << path;
  EXPECT_EQ(RunBackupName("./q.sql"), dir + "/q.sq~");
  // A point in a folder's name counts; one letter there gets ".~", not "~".
  EXPECT_EQ(RunBackupName("../a.b/readme"), (root_ / "a.b/readm~").string());
  EXPECT_EQ(RunBackupName("../a.b/a"), (root_ / "a.b/a.~").string());
}

TEST_F(BackupNames, LaterFileSharingANameIsRefused) {
  auto problems = SharedBackupProblems({"a.sql", "b.sql", "./a.sqc", "n.", "n~", "x.sq~"});
  EXPECT_EQ(problems[0], "");
  EXPECT_EQ(problems[1], "");
  EXPECT_EQ(problems[2],
            "not formatted: its backup name ./a.sq~ is also the backup name of a.sql (--no-backup "
            "keeps no backup)");
  EXPECT_EQ(problems[3], "not formatted: its backup name is n~, a file of this run (--no-backup keeps "
                         "no backup)");
  EXPECT_EQ(problems[4], "");
  EXPECT_EQ(problems[5], "");  // its own backup name: refused when it is formatted
}

}  // namespace
}  // namespace vorn::cli
