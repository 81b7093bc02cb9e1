#include "cli/run.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cli/command_line.h"
#include "cli/format_job.h"
#include "cli/input_list.h"
#include "cli/option_layers.h"
#include "cli/temp_file.h"
#include "engine/scanner.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

// Messages on standard error, and the progress line when standard error is
// a terminal: the line is cleared before a message and drawn again after it.
class Reporter {
 public:
  Reporter(const CommandLine& line, size_t total)
      : verbose_(line.verbose), quiet_(line.quiet), total_(total),
        progress_(!line.quiet && total > kFewFiles && ::isatty(STDERR_FILENO)) {}

  void Show(const Message& m) {
    if (m.level == Level::kVerbose && !verbose_) return;
    if (m.level == Level::kNotice && quiet_) return;
    ClearProgress();
    std::fprintf(stderr, "%s\n", m.text.c_str());
    DrawProgress();
  }
  void Error(const std::string& text) { Show({Level::kError, text}); }

  void Done(size_t done) {
    done_ = done;
    DrawProgress();
  }
  void Finish() { ClearProgress(); }

 private:
  static constexpr size_t kFewFiles = 4;

  void DrawProgress() {
    if (!progress_ || done_ == 0) return;
    std::fprintf(stderr, "\rvorn-format: %zu of %zu files", done_, total_);
    std::fflush(stderr);
    shown_ = true;
  }
  void ClearProgress() {
    if (!shown_) return;
    std::fputs("\r\033[K", stderr);
    shown_ = false;
  }

  bool verbose_, quiet_;
  size_t total_;
  bool progress_;
  size_t done_ = 0;
  bool shown_ = false;
};

// Copies the file to standard output; false when any write fails.
bool Emit(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) return false;
  char block[1 << 16];
  bool ok = true;
  size_t n;
  while (ok && (n = std::fread(block, 1, sizeof block, in)) > 0)
    ok = std::fwrite(block, 1, n, stdout) == n;
  ok = ok && !std::ferror(in);
  std::fclose(in);
  return ok;
}

int DumpTokensOf(const std::string& path) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    std::fprintf(stderr, "%s: cannot read the file: %s\n", path.c_str(), std::strerror(errno));
    return kStatusError;
  }
  SetStatusSink([&path](const char* text) {
    std::string line(text);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::fprintf(stderr, "%s: %s\n", path.c_str(), line.c_str());
  });
  FileScanInput input(file, false);
  int r = DumpTokens(input, stdout);
  std::fclose(file);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "vorn-format: cannot write standard output: %s\n", std::strerror(errno));
    return kStatusError;
  }
  return r == 0 ? kStatusDone : kStatusError;
}

fs::path FolderOf(const Input& input) {
  if (input.standardInput) return ".";
  std::error_code ec;
  fs::path abs = fs::absolute(input.path, ec);
  return ec ? fs::path(".") : abs.parent_path();
}

// Formats the jobs on `workers` threads and hands each result to emit in
// the order of the jobs; emit returns false to stop the run. Workers stay
// at most a few jobs ahead of emit, which bounds the temporary files.
template <typename EmitFn>
void RunJobs(const std::vector<Job>& jobs, const JobSettings& settings, unsigned workers,
             EmitFn emit) {
  struct Slot {
    JobResult result;
    bool done = false;
  };
  std::vector<Slot> slots(jobs.size());
  std::mutex mutex;
  std::condition_variable changed;
  size_t next = 0, emitted = 0;
  bool stop = false;
  const size_t window = 4 * static_cast<size_t>(workers);

  auto work = [&] {
    for (;;) {
      size_t i;
      {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || next >= jobs.size() || next < emitted + window; });
        if (stop || next >= jobs.size()) return;
        i = next++;
      }
      JobResult r = FormatJob(jobs[i], settings);
      {
        std::lock_guard lock(mutex);
        slots[i].result = std::move(r);
        slots[i].done = true;
      }
      changed.notify_all();
    }
  };
  std::vector<std::thread> threads;
  for (unsigned t = 0; t < workers; ++t) threads.emplace_back(work);

  for (size_t i = 0; i < jobs.size(); ++i) {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return slots[i].done; });
    }
    bool goOn = emit(i, slots[i].result);
    slots[i].result = JobResult{};  // its temporary files go now
    {
      std::lock_guard lock(mutex);
      emitted = i + 1;
      if (!goOn) stop = true;
    }
    changed.notify_all();
    if (!goOn) break;
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace

int RunVornFormat(int argc, char** argv) {
  // A closed pipe shows as a failed write, so that the run ends through its
  // own cleanup.
  ::signal(SIGPIPE, SIG_IGN);
  InstallTempFileCleanup();

  CommandLine line;
  if (auto status = ParseCommandLine(argc, argv, line)) return *status;
  if (line.dumpTokensPath) return DumpTokensOf(*line.dumpTokensPath);

  std::vector<std::string> problems;
  std::vector<Input> inputs = CollectInputs(line, problems);
  int status = kStatusDone;
  for (const std::string& p : problems) {
    std::fprintf(stderr, "%s\n", p.c_str());
    status = kStatusError;
  }

  JobSettings settings;
  settings.noBackup = line.noBackup;
  settings.column = line.column;
  if (line.check) {
    settings.mode = Mode::kCheck;
  } else if (line.inPlace) {
    settings.mode = Mode::kInPlace;
  } else if (line.outputPath) {
    settings.mode = Mode::kOutputFile;
    settings.outputPath = *line.outputPath;
    if (inputs.size() > 1 && !line.printConfig) {
      std::fprintf(stderr, "vorn-format: -o takes one input, not %zu\n", inputs.size());
      return kStatusError;
    }
  }

  OptionLayers layers(line);
  std::string error;
  if (line.printConfig) {
    auto options = layers.For(inputs.empty() ? fs::path(".") : FolderOf(inputs.front()), error);
    if (!options) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return kStatusError;
    }
    std::string text = FormatOptionsSection(*options);
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
      return kStatusError;
    return kStatusDone;
  }

  std::vector<Job> jobs;
  jobs.reserve(inputs.size());
  for (const Input& input : inputs) {
    auto options = layers.For(FolderOf(input), error);
    if (!options) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return kStatusError;
    }
    jobs.push_back({input, *options});
  }
  if (jobs.empty()) return status;

  unsigned workers = line.jobs ? line.jobs : std::max(1u, std::thread::hardware_concurrency());
  workers = static_cast<unsigned>(std::min<size_t>(workers, jobs.size()));

  Reporter reporter(line, jobs.size());
  RunJobs(jobs, settings, workers, [&](size_t i, const JobResult& r) {
    for (const Message& m : r.messages) reporter.Show(m);
    status = std::max(status, r.status);
    reporter.Done(i + 1);
    if (settings.mode == Mode::kStandardOutput && !r.emitPath.empty()) {
      if (!Emit(r.emitPath) || std::fflush(stdout) != 0) {
        reporter.Error(std::string("vorn-format: cannot write standard output: ") + std::strerror(errno));
        status = kStatusError;
        return false;
      }
    }
    return true;
  });
  reporter.Finish();
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) status = kStatusError;
  return status;
}

}  // namespace vorn::cli
