#include "cli/git_library.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cli/cli_harness.h"
#include "cli/tree_walk.h"

namespace vorn::testing {
namespace {

// libgit2 is opened only by a folder walk: the dynamic loader's own trace
// (LD_DEBUG=files) names every library it opens.
TEST(GitLibrary, OpenedOnlyWhenAFolderIsWalked) {
  CliFolder folder;
  folder.SetEnv("LD_DEBUG", "files");
  folder.Write("a.sql", "select a from t;\n");
  folder.Write("tree/.vornignore", "skip.sql\n");
  folder.Write("tree/skip.sql", "select a from t;\n");
  folder.Write("tree/b.sql", "select a from t;\n");

  CliRun plain = folder.Run({"--no-config", "a.sql"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.err.find("libc.so"), std::string::npos) << "no loader trace:\n" << plain.err;
  EXPECT_EQ(plain.err.find("libgit2"), std::string::npos) << plain.err;

  CliRun walk = folder.Run({"--no-config", "--check", "-r", "tree"});
  EXPECT_EQ(walk.status, 1) << walk.err;
  EXPECT_NE(walk.err.find("libgit2"), std::string::npos) << walk.err;
  EXPECT_NE(walk.out.find("b.sql"), std::string::npos) << walk.out;
  EXPECT_EQ(walk.out.find("skip.sql"), std::string::npos) << walk.out;
}

TEST(GitLibrary, MissingLibraryIsReported) {
  cli::GitApi api{};
  std::string error;
  EXPECT_FALSE(cli::LoadGitApi("libvorn-no-such-library.so.0", api, error));
  EXPECT_NE(error.find("libvorn-no-such-library.so.0"), std::string::npos) << error;
  // A library without the functions (libc) is refused as well.
  error.clear();
  EXPECT_FALSE(cli::LoadGitApi("libc.so.6", api, error));
  EXPECT_NE(error.find("not found"), std::string::npos) << error;
  EXPECT_EQ(api.ignore_add_rule, nullptr);
}

// Without libgit2 a walk still finds the files and skips hidden folders, but
// honours no ignore file, and says so once.
TEST(GitLibrary, WalkWithoutLibraryIgnoresNothingAndSaysSo) {
  CliFolder folder;
  for (const char* name : {"tree/a.sql", "tree/skip.sql", "tree/.hidden/h.sql", "tree/sub/c.sql"})
    folder.Write(name, "select 1;\n");
  folder.Write("tree/.vornignore", "skip.sql\n");
  const std::string root = folder.Path("tree").string();

  ::testing::internal::CaptureStderr();
  cli::TreeWalker walker({root}, nullptr);
  cli::TreeWalker::Found found;
  walker.Walk(root, {".sql"}, found);
  walker.Walk(root + "/sub", {".sql"}, found);
  const std::string err = ::testing::internal::GetCapturedStderr();

  EXPECT_EQ(err, "vorn-format: libgit2 could not be loaded: ignore files are not honoured\n");
  const std::vector<std::string> files = {root + "/a.sql", root + "/skip.sql", root + "/sub/c.sql",
                                          root + "/sub/c.sql"};
  EXPECT_EQ(found.files, files);
  EXPECT_TRUE(found.errors.empty());
  EXPECT_NE(std::find(found.skipped.begin(), found.skipped.end(), root + "/.hidden: skipped: a hidden folder"),
            found.skipped.end());
}

}  // namespace
}  // namespace vorn::testing
