// vorn-format -i under what the machine does to it: interrupts at any
// moment, no thread to spare, a full file system, files of other users.
// Whatever happens, each file holds its text or its formatted text, its
// previous text is under its name or its backup name, and no temporary
// file stays.
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli_harness.h"

namespace vorn::testing {
namespace {

const std::string kStatement = "select a, b, c from t where x = 1 and y = 2 order by a;\n";
const std::string kStatementOut = Lines({"SELECT    a, b, c ", "FROM      t ", "WHERE     x = 1 ",
                                         "          AND y = 2 ", "ORDER BY  a; ", " "});

std::string Repeat(const std::string& s, int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += s;
  return text;
}

// Names in the working folder that only a run makes (temporary files).
size_t TemporaryNames(const CliFolder& folder) {
  size_t n = 0;
  for (const auto& e : fs::recursive_directory_iterator(folder.Path("")))
    if (e.path().filename().string().rfind(".vorn-", 0) == 0) ++n;
  return n;
}

int Wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Interrupted at many moments of a run over many files that each have an
// old backup: every file is either untouched with its old backup, or
// formatted with its previous text as the backup.
TEST(CliReliability, InterruptsAtAnyMomentLoseNothing) {
  const int kFiles = 300;
  const std::string text = Repeat(kStatement, 40), formatted = Repeat(kStatementOut, 40);
  const std::string oldBackup = "an older backup\n";
  int interrupted = 0;
  for (int round = 0; round < 8; ++round) {
    CliFolder folder;
    std::vector<std::string> args = {"--no-config", "-i", "-j", "4"};
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".sql";
      folder.Write(name, text);
      folder.Write(name.substr(0, name.size() - 1) + "~", oldBackup);
      args.push_back(name);
    }
    pid_t pid = folder.Start(args, STDIN_FILENO, folder.root() / "stdout");
    usleep(useconds_t(1000 + round * 4000));
    kill(pid, round % 2 ? SIGINT : SIGTERM);
    if (Wait(pid) > 128) ++interrupted;
    for (int i = 0; i < kFiles; ++i) {
      std::string name = "d" + std::to_string(i % 4) + "/f" + std::to_string(i) + ".sql";
      auto file = folder.Read(name), backup = folder.Read(name.substr(0, name.size() - 1) + "~");
      const bool untouched = file == text && backup == oldBackup;
      const bool formatted_ = file == formatted && backup == text;
      ASSERT_TRUE(untouched || formatted_) << "round " << round << ", " << name;
    }
    EXPECT_EQ(TemporaryNames(folder), 0u) << "round " << round;
  }
  EXPECT_GT(interrupted, 0) << "no run was interrupted";
}

// Run as another user who may start no thread at all (the limit counts the
// process itself): the jobs run one after the other on the main thread.
TEST(CliReliability, NoThreadToSpareFormatsOneAfterTheOther) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to run as another user";
  const uid_t nobody = 65534;
  CliFolder folder;
  std::vector<std::string> args = {"--no-config", "-i", "-j", "8"};
  for (int i = 0; i < 20; ++i) {
    args.push_back("f" + std::to_string(i) + ".sql");
    folder.Write(args.back(), kStatement);
  }
  for (const auto& e : fs::recursive_directory_iterator(folder.root()))
    ASSERT_EQ(lchown(e.path().c_str(), nobody, nobody), 0);
  ASSERT_EQ(chown(folder.root().c_str(), nobody, nobody), 0);
  folder.SetBeforeExec([] {
    rlimit one{1, 1};
    if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setrlimit(RLIMIT_NPROC, &one) != 0 ||
        setuid(65534) != 0)
      _exit(126);
  });
  CliRun run = folder.Run(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  for (int i = 0; i < 20; ++i) {
    const std::string name = "f" + std::to_string(i) + ".sql";
    EXPECT_EQ(folder.Read(name), kStatementOut) << name;
    EXPECT_EQ(folder.Read("f" + std::to_string(i) + ".sq~"), kStatement) << name;
  }
  EXPECT_EQ(TemporaryNames(folder), 0u);
  EXPECT_EQ(folder.TempFilesLeft(), 0u);
}

// As root over files of another user: they stay theirs, with their modes
// (set-id bits included), in place and as the output file.
TEST(CliReliability, FilesOfOtherUsersKeepOwnerAndMode) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give files to another user";
  const uid_t nobody = 65534;
  CliFolder folder;
  folder.Write("tool.sql", kStatement);
  folder.Write("shared.sql", kStatement);
  folder.Write("out.sql", "old\n");
  const std::pair<const char*, mode_t> files[] = {{"tool.sql", 06755}, {"shared.sql", 0640}, {"out.sql", 0604}};
  for (const auto& [name, mode] : files) {
    ASSERT_EQ(chown(folder.Path(name).c_str(), nobody, nobody), 0);
    ASSERT_EQ(chmod(folder.Path(name).c_str(), mode), 0);
  }
  EXPECT_EQ(folder.Run({"--no-config", "-i", "tool.sql", "shared.sql"}).status, 0);
  EXPECT_EQ(folder.Run({"--no-config", "shared.sq~", "-o", "out.sql"}).status, 0);
  for (const auto& [name, mode] : files) {
    struct stat st;
    ASSERT_EQ(stat(folder.Path(name).c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, nobody) << name;
    EXPECT_EQ(st.st_gid, nobody) << name;
    EXPECT_EQ(st.st_mode & 07777, mode) << name;
  }
  EXPECT_EQ(folder.Read("tool.sql"), kStatementOut);
  EXPECT_EQ(folder.Read("out.sql"), kStatementOut);
}

// A real full file system: the formatted text does not fit beside the
// file. The run fails, and the file and its old backup are as they were.
TEST(CliReliability, FullFileSystemLeavesTheFileAndItsBackup) {
  CliFolder folder;
  const fs::path small = folder.Path("small");
  fs::create_directories(small);
  if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=64k") != 0)
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  const std::string text = Repeat(kStatement, 560);  // 32 KB, formatted 50 KB
  folder.Write("small/q.sql", text);
  folder.Write("small/q.sq~", "an older backup\n");
  CliRun run = folder.Run({"--no-config", "-i", "small/q.sql"});
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.err, "small/q.sql: cannot write the formatted text: No space left on device; the file is unchanged\n");
  EXPECT_TRUE(folder.Read("small/q.sql") == text);
  EXPECT_TRUE(folder.Read("small/q.sq~") == "an older backup\n");
  EXPECT_EQ(TemporaryNames(folder), 0u);
  umount(small.c_str());
}

// The folder of temporary files is missing: standard input and small files
// are formatted in memory all the same, and standard input that cannot be
// formatted comes back unchanged for the editor that filters through
// vorn-format.
TEST(CliReliability, MissingTemporaryFolderFormatsInMemory) {
  CliFolder folder;
  folder.SetEnv("TMPDIR", (folder.root() / "missing").string());
  folder.Write("q.sql", kStatement);
  CliRun run = folder.Run({"--no-config"}, kStatement);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kStatementOut);
  run = folder.Run({"--no-config", "q.sql", "--check"});
  EXPECT_EQ(run.status, 1) << run.err;
  run = folder.Run({"--no-config", "q.sql", "--diff"});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("\n+SELECT    a, b, c \n"), std::string::npos) << run.out;
  run = folder.Run({"--no-config", "--lines", "1:1"}, kStatement);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, kStatementOut);
  const std::string unclosed = "select 'x" + std::string(20000, 'a') + "\n";
  run = folder.Run({"--no-config"}, unclosed);
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.out == unclosed);
}

}  // namespace
}  // namespace vorn::testing
