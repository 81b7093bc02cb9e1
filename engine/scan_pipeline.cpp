// Matching on a thread of its own, for passes whose matches depend on the
// input alone. The matching thread runs the scanner with an action that
// records each match (rule and length) in a batch; the calling thread runs
// the real actions over each full batch while the next one is being
// filled. A few batches go round between the two threads, so memory stays
// bounded whatever the size of the input.
//
// In such a pass every byte of the input belongs to one match, in order, so
// a batch's text is a copy of what the scanner read, taken block by block
// as it reads; what was read beyond the batch's last match opens the next
// batch. The byte after a match is held under a NUL while its action runs,
// as the scanner does in its own buffer, so an action sees and may rewrite
// its text as it would there.
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/engine.h"
#include "engine/scanner.h"

namespace vorn::scan {

constinit thread_local int64_t pipelineMinBytes = int64_t{1} << 20;

namespace {

// A batch is handed over once its matches cover kHandOverText bytes. Its text
// then holds at most one match more (16,383 bytes) and what the scanner
// holds beyond it (16,384 at most, 8,192 of it read last).
constexpr size_t kHandOverText = size_t{48} << 10;
constexpr size_t kBatchText = kHandOverText + (size_t{48} << 10);
constexpr size_t kBatchMatches = size_t{1} << 14;
constexpr int kBatchCount = 4;
constexpr int kLengthBits = MatchRecorder::kLengthBits;

struct Batch {
  uint32_t matches[kBatchMatches];
  size_t matchCount = 0;
  size_t textUsed = 0;
  char text[kBatchText + 1];  // + 1 for the NUL after the last match
  // The last batch says how the matching ended: at the end of the input,
  // or with result for the reason failure.
  bool last = false;
  bool endOfInput = false;
  int result = 0;
  StatusKind failure = StatusKind::kNoActionFound;
};

// Batches handed from the matching thread to the calling thread and back.
class Pipe {
 public:
  Pipe() : batches_(kBatchCount) {
    for (Batch& b : batches_) empty_.push_back(&b);
  }

  // A batch to fill; nullptr once the calling thread has stopped.
  Batch* TakeEmpty() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return stopped_ || !empty_.empty(); });
    if (stopped_) return nullptr;
    Batch* b = empty_.back();
    empty_.pop_back();
    return b;
  }
  void PutFull(Batch* b) {
    {
      std::lock_guard lock(mutex_);
      full_.push_back(b);
    }
    changed_.notify_all();
  }
  Batch* TakeFull() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !full_.empty(); });
    Batch* b = full_.front();
    full_.pop_front();
    return b;
  }
  void PutEmpty(Batch* b) {
    b->matchCount = 0;
    b->textUsed = 0;
    {
      std::lock_guard lock(mutex_);
      empty_.push_back(b);
    }
    changed_.notify_all();
  }
  // The actions need no more matches: the matching thread stops at its
  // next batch.
  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

 private:
  std::vector<Batch> batches_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Batch*> empty_;
  std::deque<Batch*> full_;
  bool stopped_ = false;
};

// The input as the scanner reads it, each block also appended to the text
// of the batch being filled.
class CopyingInput final : public ScanInput {
 public:
  CopyingInput(ScanInput& input, Batch*& batch) : input_(input), batch_(batch) {}
  size_t Read(char* dst, size_t max) override {
    const size_t n = input_.Read(dst, max);
    Batch& b = *batch_;
    const size_t room = kBatchText - b.textUsed;
    std::memcpy(b.text + b.textUsed, dst, n < room ? n : room);
    b.textUsed += n < room ? n : room;
    return n;
  }
  bool Failed() const override { return input_.Failed(); }
  void Rewind() override { input_.Rewind(); }
  int64_t SizeHint() const override { return input_.SizeHint(); }

 private:
  ScanInput& input_;
  Batch*& batch_;
};

// What ends the matching thread's run when the calling thread has stopped.
constexpr int kMatchingStops = 1;

struct BatchRecorder : MatchRecorder {
  Pipe* pipe = nullptr;
  Batch* batch = nullptr;

  void Aim() {
    next = batch->matches + batch->matchCount;
    end = batch->matches + kBatchMatches;
  }
  // Hands the full batch over; what was read beyond its last match opens
  // the next one.
  static int HandOver(MatchRecorder& recorder) {
    BatchRecorder& r = static_cast<BatchRecorder&>(recorder);
    Batch* const full = r.batch;
    full->matchCount = static_cast<size_t>(r.next - full->matches);
    Batch* const next = r.pipe->TakeEmpty();
    if (!next) {
      r.batch = nullptr;
      return kMatchingStops;
    }
    next->textUsed = full->textUsed - r.covered;
    std::memcpy(next->text, full->text + r.covered, next->textUsed);
    full->textUsed = r.covered;
    r.pipe->PutFull(full);
    r.batch = next;
    r.covered = 0;
    r.Aim();
    return kContinue;
  }
};

void MatchInto(Pipe& pipe, ScanInput* input, int condition, RuleSet silentRules,
               RuleSet joinedRules) {
  BatchRecorder recorder;
  recorder.pipe = &pipe;
  recorder.batch = pipe.TakeEmpty();
  if (!recorder.batch) return;
  recorder.Aim();
  recorder.limit = kHandOverText;
  recorder.flush = BatchRecorder::HandOver;
  CopyingInput copying(*input, recorder.batch);
  RestartScanner(&copying);
  SetStartCondition(condition);
  const int result = RecordMatches(recorder, silentRules, joinedRules);
  scanInput = nullptr;
  Batch* const batch = recorder.batch;
  if (!batch) return;
  batch->matchCount = static_cast<size_t>(recorder.next - batch->matches);
  batch->last = true;
  batch->endOfInput = recorder.endOfInput;
  batch->result = result;
  batch->failure = recorder.failure;
  pipe.PutFull(batch);
}

}  // namespace

int RunScannerPipelined(const Action& action, RuleSet silentRules, RuleSet joinedRules) {
  ScanInput* const input = scanInput;
  if (!input || input->SizeHint() < pipelineMinBytes) {
    return RunScanner(action, silentRules, joinedRules);
  }
  const int condition = CurrentStartCondition();
  std::unique_ptr<Pipe> pipe;
  std::thread matcher;
  try {
    pipe = std::make_unique<Pipe>();
    matcher = std::thread(MatchInto, std::ref(*pipe), input, condition, silentRules, joinedRules);
  } catch (const std::system_error&) {
    return RunScanner(action, silentRules, joinedRules);
  } catch (const std::bad_alloc&) {
    return RunScanner(action, silentRules, joinedRules);
  }

  int result = kContinue;
  for (;;) {
    Batch* b = pipe->TakeFull();
    char* text = b->text;
    // In locals: the actions may write anywhere, so the batch's fields
    // would be loaded again after every call.
    const uint32_t* match = b->matches;
    const uint32_t* const matchEnd = match + b->matchCount;
    const auto function = action.function;
    void* const context = action.context;
    for (; match != matchEnd; ++match) {
      const int length = static_cast<int>(*match & ((uint32_t{1} << kLengthBits) - 1));
      const char held = text[length];
      text[length] = '\0';
      tokenText = text;
      tokenLength = length;
      result = function(context, static_cast<Rule>(*match >> kLengthBits));
      text[length] = held;
      text += length;
      if (result != kContinue) break;
    }
    if (result != kContinue || !b->last) {
      pipe->PutEmpty(b);
      if (result != kContinue) break;
      continue;
    }
    if (b->endOfInput) {
      char noText[1] = {'\0'};
      tokenText = noText;
      tokenLength = 0;
      result = action(EndOfInput(condition));
    } else {
      action.Failed(b->failure);
      result = b->result;
    }
    pipe->PutEmpty(b);
    break;
  }
  pipe->Stop();
  matcher.join();
  // The end of the input did not end the run: go on as RunScanner does
  // there, with the input used up.
  if (result == kContinue) return RunScanner(action, silentRules, joinedRules);
  return result;
}

}  // namespace vorn::scan
