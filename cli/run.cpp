#include "cli/run.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <numeric>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "batch/backup_and_format.h"
#include "cli/backup_names.h"
#include "cli/command_line.h"
#include "cli/escape_controls.h"
#include "cli/format_job.h"
#include "cli/input_list.h"
#include "cli/option_layers.h"
#include "engine/scanner.h"
#include "fileio/copy_read.h"
#include "fileio/disk.h"
#include "fileio/temporary_file.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

// Messages on standard error, and the progress line when standard error is
// a terminal: the line is cleared before a message and drawn again after it.
// Formatted text on a terminal would run into the line: then there is none.
class Reporter {
 public:
  Reporter(const CommandLine& line, size_t total, bool textToStandardOutput)
      : verbose_(line.verbose), quiet_(line.quiet), total_(total),
        progress_(!line.quiet && total > kFewFiles && ::isatty(STDERR_FILENO) &&
                  !(textToStandardOutput && ::isatty(STDOUT_FILENO))) {}

  void Show(const Message& m) {
    if (m.level == Level::kWarning && !verbose_) {
      ++warnings_;
      return;
    }
    if (m.level == Level::kVerbose && !verbose_) return;
    if (m.level == Level::kNotice && quiet_) return;
    ClearProgress();
    std::fprintf(stderr, "%s\n", EscapeControls(m.text).c_str());
    DrawProgress();
  }
  void Error(const std::string& text) { Show({Level::kError, text}); }

  void Done(size_t done) {
    done_ = done;
    DrawProgress();
  }
  // The count of warnings is left out when the run was cut short.
  void Finish(bool countWarnings) {
    ClearProgress();
    if (countWarnings && warnings_ > 0 && !quiet_)
      std::fprintf(stderr, "vorn-format: %zu %s of the engine (--verbose shows them)\n", warnings_,
                   warnings_ == 1 ? "warning" : "warnings");
  }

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
  size_t warnings_ = 0;
};

// Standard output is a pipe whose reader has closed it: the reader wanted no
// more. The run ends as other programs in a pipeline do, by SIGPIPE and with
// no message. Called only when no job is running and no file is half written.
[[noreturn]] void EndForClosedPipe() {
  std::fflush(stderr);
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t pipeOnly;
  sigemptyset(&pipeOnly);
  sigaddset(&pipeOnly, SIGPIPE);
  ::pthread_sigmask(SIG_UNBLOCK, &pipeOnly, nullptr);
  ::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);
}

// Writes a result's text to standard output; false when any write fails.
bool Emit(const JobResult& r) {
  if (r.standardOutputError) {
    errno = *r.standardOutputError;
    return false;
  }
  if (std::fflush(stdout) != 0) return false;
  if (r.emitText) return fileio::WriteAll(STDOUT_FILENO, *r.emitText);
  if (r.emitPath.empty()) return true;
  int in = fileio::CurrentDisk().Open(r.emitPath.c_str(), O_RDONLY | O_CLOEXEC, 0);
  if (in < 0) return false;
  const bool ok = fileio::CopyAll(in, STDOUT_FILENO);
  int saved = errno;
  fileio::CurrentDisk().Close(in);
  errno = saved;
  return ok;
}

// Standard input, unread, to standard output as it is.
void GiveBackStandardInput() {
  if (::isatty(STDIN_FILENO)) return;
  fileio::CopyAll(STDIN_FILENO, STDOUT_FILENO);
}

// Jobs whose backups would share a name are reported and dropped.
int DropSharedBackups(std::vector<Job>& jobs) {
  std::vector<std::string> targets;
  for (const Job& job : jobs) {
    std::error_code ec;
    std::string target = InPlaceTarget(job.input.path, ec);
    targets.push_back(target.empty() ? job.input.path : target);
  }
  const std::vector<std::string> problems = SharedBackupProblems(targets);
  int status = kStatusDone;
  std::vector<Job> kept;
  for (size_t i = 0; i < jobs.size(); ++i) {
    if (problems[i].empty()) {
      kept.push_back(std::move(jobs[i]));
      continue;
    }
    std::fprintf(stderr, "%s\n", EscapeControls(jobs[i].input.Name() + ": " + problems[i]).c_str());
    status = kStatusError;
  }
  jobs = std::move(kept);
  return status;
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
    std::fprintf(stderr, "%s\n", EscapeControls(path + ": " + line).c_str());
  });
  FileInput input(file);
  int r = DumpTokens(input, stdout);
  std::fclose(file);
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    if (errno == EPIPE) EndForClosedPipe();
    std::fprintf(stderr, "vorn-format: cannot write standard output: %s\n", std::strerror(errno));
    return kStatusError;
  }
  return r == 0 ? kStatusDone : kStatusError;
}

fs::path FolderOf(const Input& input) {
  if (input.standardInput && input.stdinName.empty()) return ".";
  std::error_code ec;
  fs::path abs = fs::absolute(input.standardInput ? input.stdinName : input.path, ec);
  return ec ? fs::path(".") : abs.parent_path();
}

// A unit of work: jobs that one worker runs one after the other, in the
// order of the run.
using Unit = std::vector<size_t>;

// Every job a unit of its own, in the order of the run.
std::vector<Unit> SingleJobUnits(size_t count) {
  std::vector<Unit> units;
  for (size_t i = 0; i < count; ++i) units.push_back({i});
  return units;
}

// In place, a job moves two names: its file and its backup. Jobs that share
// a name must not run at once, or one would move a file away while the other
// reads or writes it (DropSharedBackups refuses such jobs first; the links
// here keep that true whatever comes through). Jobs linked through shared
// names are one unit, run in the order of the run. The units start one
// folder after the other in turn: renames and creations in one folder queue
// on that folder's lock in the kernel, so workers that share a folder mostly
// wait.
std::vector<Unit> InPlaceUnits(const std::vector<Job>& jobs) {
  // Linked jobs as trees over the job numbers; a root stands for its unit.
  std::vector<size_t> link(jobs.size());
  std::iota(link.begin(), link.end(), size_t{0});
  auto root = [&](size_t i) {
    while (link[i] != i) i = link[i] = link[link[i]];
    return i;
  };
  auto real = [](const fs::path& p) {
    std::error_code ec;
    fs::path r = fs::weakly_canonical(p, ec);
    return ec ? fs::absolute(p, ec) : r;
  };
  std::map<std::string, size_t> jobOf;  // a name moved, by one of its jobs
  std::vector<std::string> folderOfJob(jobs.size());
  for (size_t i = 0; i < jobs.size(); ++i) {
    // The names as the job makes them (cli/backup_names.h).
    std::error_code ec;
    std::string path = InPlaceTarget(jobs[i].input.path, ec);
    if (path.empty()) path = jobs[i].input.path;
    const fs::path file = real(path);
    folderOfJob[i] = file.parent_path().string();
    for (const fs::path& name : {file, real(RunBackupName(path))})
      if (auto [it, added] = jobOf.emplace(name.string(), i); !added) link[root(i)] = root(it->second);
  }
  std::map<size_t, size_t> unitOf;  // by root
  std::vector<Unit> units;
  std::vector<std::string> folderOf;  // of each unit's first job
  for (size_t i = 0; i < jobs.size(); ++i) {
    auto [it, added] = unitOf.emplace(root(i), units.size());
    if (added) {
      units.emplace_back();
      folderOf.push_back(folderOfJob[i]);
    }
    units[it->second].push_back(i);
  }
  std::map<std::string, std::vector<size_t>> byFolder;  // unit numbers
  std::vector<std::string> folders;
  for (size_t u = 0; u < units.size(); ++u) {
    auto [it, added] = byFolder.try_emplace(folderOf[u]);
    if (added) folders.push_back(folderOf[u]);
    it->second.push_back(u);
  }
  std::vector<Unit> ordered;
  ordered.reserve(units.size());
  for (size_t round = 0; ordered.size() < units.size(); ++round)
    for (const std::string& f : folders)
      if (const auto& list = byFolder[f]; round < list.size()) ordered.push_back(units[list[round]]);
  return ordered;
}

// What results formatted ahead of their turn may hold in memory at once.
constexpr int64_t kAheadInMemoryBytes = int64_t(64) << 20;

// Starts up to `count` threads running work; as many as the system gives
// (none, when it gives none): a run goes on with fewer jobs at once.
template <typename Work>
std::vector<std::thread> StartWorkers(unsigned count, Work& work) {
  std::vector<std::thread> threads;
  threads.reserve(count);
  for (unsigned t = 0; t < count; ++t) {
    try {
      threads.emplace_back(work);
    } catch (const std::system_error&) {
      break;
    }
  }
  return threads;
}

// Formats the jobs on `workers` threads, unit by unit in the given order,
// and hands each result to emit in the order of the jobs; emit returns false
// to stop the run. With a window, workers stay at most that many jobs ahead
// of emit (results that hold text or temporary files). When the units are
// single jobs in the run's order, this thread formats too: a job that no
// worker has taken when its turn comes is formatted here, told that it is
// its turn; and workers start one at a time, another each time this thread
// waits for a result, so that many small files, which one or two threads
// keep up with, are not spread over threads that mostly wait their turn.
template <typename EmitFn>
void RunJobs(const std::vector<Job>& jobs, const std::vector<Unit>& units,
             const JobSettings& settings, unsigned workers, size_t window, bool inOrder, EmitFn emit) {
  struct Slot {
    JobResult result;
    bool done = false;
  };
  std::vector<Slot> slots(jobs.size());
  std::mutex mutex;
  std::condition_variable slotDone;     // emit waits for its next slot
  std::condition_variable windowMoved;  // workers wait for room ahead
  size_t next = 0, emitted = 0, waitingFor = 0;
  unsigned waitingForRoom = 0;
  bool stop = false;
  auto hasRoom = [&] { return window == 0 || next < emitted + window; };
  MemoryBudget budget(kAheadInMemoryBytes);

  auto work = [&] {
    for (;;) {
      size_t u;
      {
        std::unique_lock lock(mutex);
        ++waitingForRoom;
        windowMoved.wait(lock, [&] { return stop || next >= units.size() || hasRoom(); });
        --waitingForRoom;
        if (stop || next >= units.size()) return;
        u = next++;
      }
      for (size_t i : units[u]) {
        JobResult r = FormatJob(jobs[i], settings, /*itsTurn=*/false, &budget);
        bool wake;
        {
          std::lock_guard lock(mutex);
          slots[i].result = std::move(r);
          slots[i].done = true;
          wake = i == waitingFor;
        }
        if (wake) slotDone.notify_one();
      }
    }
  };
  const unsigned first = inOrder ? std::min(workers, 1u) : workers;
  std::vector<std::thread> threads = StartWorkers(first, work);
  // No thread to spare at all: this thread formats each job before it
  // emits it.
  const bool inline_ = threads.empty();
  bool canGrow = threads.size() == first && threads.size() < workers;

  for (size_t i = 0; i < jobs.size(); ++i) {
    fileio::PollInterrupt();
    bool mine = inline_;
    if (!inline_ && inOrder) {
      std::lock_guard lock(mutex);
      if (next == i) {
        next = i + 1;
        mine = true;
      }
    }
    if (mine) {
      slots[i].result = FormatJob(jobs[i], settings, /*itsTurn=*/true);
      slots[i].done = true;
    }
    bool wake;
    {
      std::unique_lock lock(mutex);
      waitingFor = i;
      if (!slots[i].done && canGrow) {
        lock.unlock();
        std::vector<std::thread> more = StartWorkers(1, work);
        canGrow = more.size() == 1 && threads.size() + 1 < workers;
        for (std::thread& t : more) threads.push_back(std::move(t));
        lock.lock();
      }
      slotDone.wait(lock, [&] { return slots[i].done; });
    }
    bool goOn = emit(i, slots[i].result);
    budget.Give(slots[i].result.heldBytes);
    slots[i].result = JobResult{};  // its text and temporary files go now
    {
      std::lock_guard lock(mutex);
      emitted = i + 1;
      if (!goOn) stop = true;
      wake = waitingForRoom > 0;
    }
    // One more job of room: one worker may go on.
    if (!goOn) {
      windowMoved.notify_all();
      break;
    }
    if (window != 0 && wake) windowMoved.notify_one();
  }
  {
    std::lock_guard lock(mutex);
    stop = true;
  }
  windowMoved.notify_all();
  for (std::thread& t : threads) t.join();
}

}  // namespace

int RunVornFormat(int argc, char** argv) {
  // A closed pipe shows as a failed write, so that the run ends through its
  // own cleanup.
  ::signal(SIGPIPE, SIG_IGN);
  fileio::InstallInterruptCleanup();

  CommandLine line;
  if (auto status = ParseCommandLine(argc, argv, line)) {
    if (*status != kStatusDone && LooksLikeFilter(argc, argv)) GiveBackStandardInput();
    return *status;
  }
  if (line.dumpTokensPath) return DumpTokensOf(*line.dumpTokensPath);

  std::vector<std::string> problems, skipped;
  std::vector<Input> inputs = CollectInputs(line, problems, skipped);
  if (line.verbose)
    for (const std::string& s : skipped) std::fprintf(stderr, "%s\n", s.c_str());
  int status = kStatusDone;
  for (const std::string& p : problems) {
    std::fprintf(stderr, "%s\n", p.c_str());
    status = kStatusError;
  }

  JobSettings settings;
  settings.noBackup = line.noBackup;
  settings.column = line.column;
  settings.lines = line.lines;
  if (line.diff) {
    settings.mode = Mode::kDiff;
  } else if (line.check) {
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
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
      if (errno == EPIPE) EndForClosedPipe();
      return kStatusError;
    }
    return status;  // an input that could not be collected is still an error
  }

  // A filter that cannot run gives its input back.
  const bool filter = settings.mode == Mode::kStandardOutput && inputs.size() == 1 &&
                      inputs.front().standardInput;
  std::vector<Job> jobs;
  jobs.reserve(inputs.size());
  for (const Input& input : inputs) {
    auto options = layers.For(FolderOf(input), error);
    if (!options) {
      std::fprintf(stderr, "%s\n", error.c_str());
      if (filter) GiveBackStandardInput();
      return kStatusError;
    }
    jobs.push_back({input, *options});
  }
  if (settings.mode == Mode::kInPlace && !settings.noBackup)
    status = std::max(status, DropSharedBackups(jobs));
  if (jobs.empty()) return status;

  unsigned workers = line.jobs ? line.jobs : std::max(1u, std::thread::hardware_concurrency());
  workers = static_cast<unsigned>(std::min<size_t>(workers, jobs.size()));
  // Jobs in the run's order: this thread is one of the workers.
  const bool inOrder = settings.mode != Mode::kInPlace;
  const unsigned threads = inOrder ? workers - 1 : workers;

  const bool toStandardOutput = settings.mode == Mode::kStandardOutput ||
                                settings.mode == Mode::kCheck || settings.mode == Mode::kDiff;
  Reporter reporter(line, jobs.size(), toStandardOutput);
  // Only results for standard output hold files until they are written.
  const size_t window =
      settings.mode == Mode::kStandardOutput ? 16 * static_cast<size_t>(workers) : 0;
  const std::vector<Unit> units =
      settings.mode == Mode::kInPlace ? InPlaceUnits(jobs) : SingleJobUnits(jobs.size());
  bool readerGone = false;  // standard output is a pipe that its reader closed
  RunJobs(jobs, units, settings, threads, window, inOrder, [&](size_t i, const JobResult& r) {
    for (const Message& m : r.messages) reporter.Show(m);
    status = std::max(status, r.status);
    reporter.Done(i + 1);
    if (toStandardOutput && !Emit(r)) {
      if (errno == EPIPE) {
        readerGone = true;
      } else {
        reporter.Error(std::string("vorn-format: cannot write standard output: ") +
                       std::strerror(errno));
        status = kStatusError;
      }
      return false;
    }
    return true;
  });
  const bool flushed = std::fflush(stdout) == 0;
  if (readerGone || (toStandardOutput && !flushed && errno == EPIPE)) {
    reporter.Finish(false);
    EndForClosedPipe();
  }
  reporter.Finish(true);
  if (!flushed || std::ferror(stdout)) status = kStatusError;
  return status;
}

}  // namespace vorn::cli
