// Runs the real vorn-format in a fresh folder whose HOME, XDG_CONFIG_HOME,
// VORN_PROFILE and TMPDIR all point inside it.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temporary_folder.h"

namespace vorn::testing {

namespace fs = std::filesystem;

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

class CliFolder {
 public:
  CliFolder() {
    fs::create_directories(root_ / "work");
    fs::create_directories(root_ / "home/.config");
    fs::create_directories(root_ / "tmp");
    env_["HOME"] = (root_ / "home").string();
    env_["XDG_CONFIG_HOME"] = (root_ / "home/.config").string();
    env_["VORN_PROFILE"] = (root_ / "home/.config/vorn.ini").string();
    env_["TMPDIR"] = (root_ / "tmp").string();
  }
  ~CliFolder() {  // a test may have taken the rights to its folder
    std::error_code ec;
    fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, ec);
  }

  // Paths are relative to the working folder; "~/" names the home folder.
  fs::path Path(const std::string& name) const {
    if (name.rfind("~/", 0) == 0) return root_ / "home" / name.substr(2);
    return root_ / "work" / name;
  }
  const fs::path& root() const { return root_; }
  void SetEnv(const std::string& name, const std::string& value) { env_[name] = value; }
  // Runs in the child just before vorn-format starts (limits, another user).
  void SetBeforeExec(std::function<void()> step) { beforeExec_ = std::move(step); }

  void Write(const std::string& name, const std::string& bytes) const {
    fs::path p = Path(name);
    fs::create_directories(p.parent_path());
    WriteFile(p.string(), bytes);
  }
  std::optional<std::string> Read(const std::string& name) const { return ReadFileIfAny(Path(name)); }
  // Files left in TMPDIR (there must be none after a run).
  size_t TempFilesLeft() const {
    return static_cast<size_t>(std::distance(fs::directory_iterator(root_ / "tmp"), {}));
  }

  // Starts vorn-format in the working folder with this folder's environment:
  // standard input from stdinFd, standard output to stdoutPath, standard
  // error to stderrPath (default: a file that Run reads back). Returns its
  // process id.
  pid_t Start(const std::vector<std::string>& args, int stdinFd, const fs::path& stdoutPath,
              const fs::path& stderrPath = {}) const {
    std::vector<std::string> envText;
    for (const auto& [k, v] : env_) envText.push_back(k + "=" + v);
    // The sanitizer build's settings reach the child too (scripts/test-sanitize).
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
      if (const char* value = getenv(name)) envText.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> envp, argv;
    for (auto& e : envText) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe = VORN_FORMAT_EXE;
    argv.push_back(exe.data());
    std::vector<std::string> argsCopy = args;
    for (auto& a : argsCopy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const std::string work = (root_ / "work").string();
    const fs::path err = stderrPath.empty() ? root_ / "stderr" : stderrPath;
    pid_t pid = fork();
    if (pid == 0) {
      int fo = open(stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (fo < 0 || fe < 0 || chdir(work.c_str()) != 0) _exit(127);
      dup2(stdinFd, 0);
      dup2(fo, 1);
      dup2(fe, 2);
      if (beforeExec_) beforeExec_();
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    return pid;
  }

  // stdoutPath: where standard output goes (default: a file that is read back).
  CliRun Run(const std::vector<std::string>& args, const std::string& input = {},
             const std::string& stdoutPath = {}) const {
    const fs::path in = root_ / "stdin";
    const fs::path out = stdoutPath.empty() ? root_ / "stdout" : fs::path(stdoutPath);
    WriteFile(in.string(), input);
    CliRun run;
    int fi = open(in.c_str(), O_RDONLY);
    if (fi < 0) return run;
    pid_t pid = Start(args, fi, out);
    close(fi);
    int status = 0;
    waitpid(pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (stdoutPath.empty()) run.out = ReadFile(out.string());
    run.err = ReadFile((root_ / "stderr").string());
    return run;
  }

 private:
  TempDir temp_{"vorn-cli"};
  const fs::path& root_ = temp_.path();
  std::map<std::string, std::string> env_;
  std::function<void()> beforeExec_;
};

// Lines that each end with a line feed.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) (text += line) += '\n';
  return text;
}

}  // namespace vorn::testing
