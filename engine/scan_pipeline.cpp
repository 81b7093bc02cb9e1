// Matching on threads of their own, for passes whose matches depend on the
// input alone: where a match starts and the text from there decide it.
//
// A reader thread cuts the input into segments and a few matching threads
// record each segment's matches (rule and length, or for a look where its
// longer matches lie) at once, every segment from its first byte, as if a
// match started there. The calling thread runs the real actions over the
// segments in input order while the next ones are being matched, so memory
// stays bounded whatever the size of the input.
//
// Only the first segment is sure to start at a match. Every segment's
// matching therefore runs on past its end, over the opening of the next
// segment (its tail), and the calling thread joins the two where they meet:
// the first position past the segment's end at which both saw a match
// start. From there on the two sequences are the same, as each match
// depends only on where it starts. Where they do not meet within the tail
// (a segment that opens inside a long string or comment), the next segment
// is matched again from a true match start that the tail gave, up to where
// the second matching meets the first.
//
// A match never reads more than the scanner's buffer holds past its start,
// so a segment's text holds its tail and that much beyond: a match that
// starts before the tail's end is decided as on the whole input. The byte
// after a match is held under a NUL while its action runs, as the scanner
// does in its own buffer, so an action sees and may rewrite its text as it
// would there.
#ifdef __linux__
#include <sched.h>
#endif

#include <algorithm>
#include <climits>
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
constinit thread_local size_t pipelineSegmentBytes = size_t{256} << 10;
constinit thread_local int pipelineMatchingThreads = 0;

namespace {

// How far past its end a segment's matching runs to meet the next one.
constexpr size_t kTailBytes = size_t{16} << 10;
// What the scanner may read past a match's start to decide it (its buffer).
constexpr size_t kMatchReach = size_t{16} << 10;
// A segment's text past its end: its tail and the reach of the tail's last match.
constexpr size_t kOverlap = kTailBytes + kMatchReach + 16;
// A segment at least this long is sure to hold where the tail of the one
// before it ends (even when the tail's last match is the longest there is).
constexpr size_t kMinSegment = 2 * kOverlap;
constexpr int kLengthBits = MatchRecorder::kLengthBits;
// What ends a segment's matching at the end of its tail.
constexpr int kTailEnds = 1;
// The reader's block reads.
constexpr size_t kReadBlock = size_t{64} << 10;

inline size_t LengthOf(uint32_t match) {
  return match & ((uint32_t{1} << kLengthBits) - 1);
}

// A match that a look records: where it starts and ends, and its rule.
struct Seen {
  int64_t start;
  int64_t end;
  Rule rule;
};

struct Segment {
  explicit Segment(size_t size) : text(new char[size + kOverlap + 2]) {}

  // Set by the reader.
  int64_t start = 0;     // where the segment's text starts in the input
  size_t size = 0;       // its own bytes: text[0, size)
  size_t textSize = 0;   // size and what follows it: the whole rest for the last one
  bool last = false;     // the input ends (or fails) at textSize
  bool readFailed = false;  // ... with a failed read
  std::unique_ptr<char[]> text;

  // Set by the matching: matches from scanFrom on, and how the matching ended.
  int64_t scanFrom = 0;
  std::vector<uint32_t> matches;
  std::vector<Seen> seen;  // a look's matches
  size_t matchCount = 0;
  int result = 0;  // kTailEnds, 0 at the end of the input, or a failure's result
  StatusKind failure = StatusKind::kNoActionFound;
  bool matched = false;
};

// The text of one segment as the scanner's input, from a given offset; it
// ends as the whole input ends when the segment is the last.
class SegmentInput final : public ScanInput {
 public:
  SegmentInput(const Segment& s, size_t from) : s_(s), position_(from) {}
  size_t Read(char* dst, size_t max) override {
    const size_t n = std::min(max, s_.textSize - position_);
    std::memcpy(dst, s_.text.get() + position_, n);
    position_ += n;
    failed_ = n == 0 && s_.readFailed;
    return n;
  }
  bool Failed() const override { return failed_; }
  void Rewind() override {}

 private:
  const Segment& s_;
  size_t position_;
  bool failed_ = false;
};

// Room for the matches of a segment of size bytes, for all but the densest
// text (a match every 4.4 bytes in real SQL); more is taken when needed.
size_t MatchesFor(size_t size) { return std::max<size_t>(size / 3, 1024); }

struct SegmentRecorder : MatchRecorder {
  Segment* segment = nullptr;

  // The matches cover the tail: the segment is done. Otherwise the array
  // is full: it grows.
  static int Flush(MatchRecorder& recorder) {
    SegmentRecorder& r = static_cast<SegmentRecorder&>(recorder);
    if (r.covered >= r.limit) return kTailEnds;
    std::vector<uint32_t>& m = r.segment->matches;
    const size_t used = static_cast<size_t>(r.next - m.data());
    m.resize(m.size() * 2);
    r.next = m.data() + used;
    r.end = m.data() + m.size();
    return kContinue;
  }
};

// What the matchers do with a segment, from its byte from (a match start
// when the segment is matched again), up to the end of its tail.
struct Pass {
  int condition;
  RuleSet silentRules;
  RuleSet joinedRules;
  void (*match)(Segment& s, size_t from, const Pass& pass);
  // The same for a segment matched before from a wrong start, from a true
  // start: it may stop where it meets what was matched before.
  void (*rematch)(Segment& s, size_t from, const Pass& pass);
};

// How many bytes a matching of s from its byte from covers before its
// tail ends (a segment matched again from past its tail's end keeps its
// first match only).
size_t TailBytesFrom(const Segment& s, size_t from) {
  if (s.last) return SIZE_MAX;
  return from < s.size + kTailBytes ? s.size + kTailBytes - from : 1;
}

// Records the matches (rule and length) into the room the pipeline gave s.
void MatchSegment(Segment& s, size_t from, const Pass& pass) {
  SegmentRecorder recorder;
  recorder.segment = &s;
  recorder.next = s.matches.data();
  recorder.end = s.matches.data() + s.matches.size();
  recorder.limit = TailBytesFrom(s, from);
  recorder.flush = SegmentRecorder::Flush;
  SegmentInput input(s, from);
  RestartScanner(&input);
  SetStartCondition(pass.condition);
  try {
    s.result = RecordMatches(recorder, pass.silentRules, pass.joinedRules);
  } catch (const std::bad_alloc&) {  // the array could not grow
    RestartScanner(nullptr);
    s.result = kScannerInternalError;
    recorder.failure = StatusKind::kOutOfMemory;
  }
  scanInput = nullptr;
  s.scanFrom = s.start + static_cast<int64_t>(from);
  s.matchCount = static_cast<size_t>(recorder.next - s.matches.data());
  s.failure = recorder.failure;
}

// What ends a second matching or look where it meets the first.
constexpr int kJoined = 2;
// How many bytes a second matching records between looks for the first.
constexpr size_t kJoinCheckBytes = 64;

// Records a second matching of a segment and stops at the first match that
// starts where one of the first matching started.
struct RejoiningRecorder : MatchRecorder {
  std::vector<uint32_t> matches;
  size_t checked = 0;       // matches[0, checked) start where none of before did
  int64_t checkedAt = 0;    // where matches[checked] starts
  const uint32_t* before = nullptr;  // the first matching's next match...
  const uint32_t* beforeEnd = nullptr;
  int64_t beforeAt = 0;     // ... and where it starts
  size_t tailLimit = SIZE_MAX;

  static int Flush(MatchRecorder& recorder) {
    RejoiningRecorder& r = static_cast<RejoiningRecorder&>(recorder);
    const size_t recorded = static_cast<size_t>(r.next - r.matches.data());
    for (;;) {
      while (r.before != r.beforeEnd && r.beforeAt < r.checkedAt) {
        r.beforeAt += static_cast<int64_t>(LengthOf(*r.before++));
      }
      if (r.beforeAt == r.checkedAt) {
        r.next = r.matches.data() + r.checked;
        return kJoined;
      }
      if (r.checked == recorded) break;
      r.checkedAt += static_cast<int64_t>(LengthOf(r.matches[r.checked++]));
    }
    if (r.covered >= r.tailLimit) return kTailEnds;
    if (r.next == r.end) {
      r.matches.resize(r.matches.size() * 2);
      r.next = r.matches.data() + recorded;
      r.end = r.matches.data() + r.matches.size();
    }
    r.limit = std::min(r.covered + kJoinCheckBytes, r.tailLimit);
    return kContinue;
  }
};

// MatchSegment from a true start, up to where it meets the first matching:
// from there on the first matching's matches stand.
void MatchAgain(Segment& s, size_t from, const Pass& pass) {
  RejoiningRecorder recorder;
  try {
    recorder.matches.resize(1024);
    const int64_t origin = s.start + static_cast<int64_t>(from);
    recorder.next = recorder.matches.data();
    recorder.end = recorder.matches.data() + recorder.matches.size();
    recorder.checkedAt = origin;
    recorder.before = s.matches.data();
    recorder.beforeEnd = s.matches.data() + s.matchCount;
    recorder.beforeAt = s.scanFrom;
    recorder.tailLimit = TailBytesFrom(s, from);
    recorder.limit = std::min(kJoinCheckBytes, recorder.tailLimit);
    recorder.flush = RejoiningRecorder::Flush;
    SegmentInput input(s, from);
    RestartScanner(&input);
    SetStartCondition(pass.condition);
    const int result = RecordMatches(recorder, pass.silentRules, pass.joinedRules);
    scanInput = nullptr;
    const size_t count = static_cast<size_t>(recorder.next - recorder.matches.data());
    // Into the segment's own room, which grows only when it must: the new
    // matches, then (when they met) the first matching's from the meeting point.
    size_t rest = 0;
    size_t restAt = 0;
    if (result == kJoined) {
      rest = static_cast<size_t>(recorder.beforeEnd - recorder.before);
      restAt = static_cast<size_t>(recorder.before - s.matches.data());
    } else {
      s.result = result;
      s.failure = recorder.failure;
    }
    if (s.matches.size() < count + rest) s.matches.resize(count + rest);
    std::memmove(s.matches.data() + count, s.matches.data() + restAt, rest * sizeof(uint32_t));
    std::copy(recorder.matches.begin(),
              recorder.matches.begin() + static_cast<std::ptrdiff_t>(count), s.matches.begin());
    s.matchCount = count + rest;
    s.scanFrom = origin;
  } catch (const std::bad_alloc&) {
    scanInput = nullptr;
    MatchSegment(s, from, pass);
  }
}

// Where a look of s stops recording: its tail's end.
int64_t TailEnd(const Segment& s) {
  return s.last ? INT64_MAX : s.start + static_cast<int64_t>(s.size + kTailBytes);
}

// Runs the scanner over s from its byte from with the look's action.
int LookThrough(Segment& s, size_t from, const Pass& pass, const Action& look) {
  SegmentInput input(s, from);
  RestartScanner(&input);
  SetStartCondition(pass.condition);
  int result;
  try {
    result = RunScanner(look, pass.silentRules, pass.joinedRules);
  } catch (const std::bad_alloc&) {
    RestartScanner(nullptr);
    result = kScannerInternalError;
  }
  scanInput = nullptr;
  return result;
}

// Records where the matches that reach the action are (all but silentRules'),
// for a pass whose actions only look.
void LookAtSegment(Segment& s, size_t from, const Pass& pass) {
  s.seen.clear();
  s.scanFrom = s.start + static_cast<int64_t>(from);
  const int64_t origin = s.scanFrom;
  const int64_t tailEnd = TailEnd(s);
  auto look = [&](Rule rule) -> int {
    if (IsEndOfInput(rule)) return 0;
    const int64_t at = origin + TokenPosition();
    if (at >= tailEnd) return kTailEnds;
    s.seen.push_back({at, at + tokenLength, rule});
    return kContinue;
  };
  s.result = LookThrough(s, from, pass, ActionOf(look));
  // The end of a text that is not the end of the input ends the tail.
  if (s.result == 0 && !s.last) s.result = kTailEnds;
}

// LookAtSegment from a true start, stopping at the first position that
// starts a match for both looks (one inside a recorded match of neither):
// from there on the first look's matches stand.
void LookAgain(Segment& s, size_t from, const Pass& pass) {
  // A failed look is not known to its end.
  if (s.result != kTailEnds && s.result != 0) return LookAtSegment(s, from, pass);
  // A copy: the segment keeps its own room for what this look records.
  std::vector<Seen> before;
  try {
    before = s.seen;
  } catch (const std::bad_alloc&) {
    return LookAtSegment(s, from, pass);
  }
  s.seen.clear();
  const int resultBefore = s.result;
  s.scanFrom = s.start + static_cast<int64_t>(from);
  const int64_t origin = s.scanFrom;
  const int64_t tailEnd = TailEnd(s);
  int64_t gap = origin;  // from here to the next recorded match, every position starts one
  // Where both looks may next start a match: the positions from gap up to
  // it are all inside before's matches (those before j), so it never moves
  // back when gap does.
  int64_t x = origin;
  size_t j = 0;
  size_t joined = 0;  // before's first match after the meeting point
  auto look = [&](Rule rule) -> int {
    const int64_t at = IsEndOfInput(rule) ? INT64_MAX : origin + TokenPosition();
    x = std::max(x, gap);
    for (;;) {
      while (j < before.size() && before[j].end <= x) ++j;
      if (j < before.size() && before[j].start < x) {
        x = before[j].end;
        continue;
      }
      break;
    }
    if (x <= at && x < INT64_MAX) {
      joined = j;
      return kJoined;
    }
    if (IsEndOfInput(rule)) return 0;
    if (at >= tailEnd) return kTailEnds;
    s.seen.push_back({at, at + tokenLength, rule});
    gap = at + tokenLength;
    return kContinue;
  };
  s.result = LookThrough(s, from, pass, ActionOf(look));
  if (s.result == kJoined) {
    try {
      s.seen.insert(s.seen.end(), before.begin() + static_cast<std::ptrdiff_t>(joined),
                    before.end());
      s.result = resultBefore;
    } catch (const std::bad_alloc&) {
      s.result = kScannerInternalError;
    }
  }
  if (s.result == 0 && !s.last) s.result = kTailEnds;
}

class Pipeline {
 public:
  Pipeline(ScanInput& input, const Pass& pass, size_t segmentBytes, int matchers)
      : input_(input), pass_(pass), segmentBytes_(segmentBytes) {
    // Each matcher busy, one being read, one waiting for the next one's
    // opening, and the two the actions are joining.
    // What the matchers record is allocated here, once, so that they do not
    // allocate (each thread that does gets heaps of its own).
    for (int i = 0; i < matchers + 4; ++i) {
      segments_.push_back(std::make_unique<Segment>(segmentBytes));
      Segment& segment = *segments_.back();
      if (pass.match == MatchSegment) {
        segment.matches.resize(MatchesFor(segmentBytes));
      } else {
        segment.seen.reserve(segmentBytes / 64);
      }
      free_.push_back(&segment);
    }
  }

  // Starts the matchers, then the reader; false when no matcher or no
  // reader could be had, before anything was read (the ones started stop
  // with the pipeline).
  bool Start(int matchers) {
    try {
      for (int i = 0; i < matchers; ++i) threads_.emplace_back(&Pipeline::Match, this);
    } catch (const std::system_error&) {
      if (threads_.empty()) return false;
    }
    try {
      threads_.emplace_back(&Pipeline::Read, this);
    } catch (const std::system_error&) {
      return false;
    }
    return true;
  }

  ~Pipeline() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    jobAdded_.notify_all();
    segmentFreed_.notify_all();
    segmentMatched_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // The next segment in input order, once matched; nullptr after Stop.
  Segment* TakeMatched() {
    std::unique_lock lock(mutex_);
    segmentMatched_.wait(
        lock, [&] { return stopped_ || (!ordered_.empty() && ordered_.front()->matched); });
    if (stopped_) return nullptr;
    Segment* s = ordered_.front();
    ordered_.pop_front();
    return s;
  }

  // Matches s again from from, a true match start, ahead of other work.
  void Rematch(Segment& s, size_t from) {
    std::unique_lock lock(mutex_);
    s.matched = false;
    jobs_.push_front({&s, from, true});
    jobAdded_.notify_one();
    segmentMatched_.wait(lock, [&] { return s.matched; });
  }

  void Release(Segment* s) {
    {
      std::lock_guard lock(mutex_);
      free_.push_back(s);
    }
    segmentFreed_.notify_one();
  }

 private:
  struct Job {
    Segment* segment;
    size_t from;
    bool again;
  };

  Segment* TakeFree() {
    std::unique_lock lock(mutex_);
    segmentFreed_.wait(lock, [&] { return stopped_ || !free_.empty(); });
    if (stopped_) return nullptr;
    Segment* s = free_.back();
    free_.pop_back();
    return s;
  }

  void Publish(Segment* s) {
    s->matched = false;
    {
      std::lock_guard lock(mutex_);
      ordered_.push_back(s);
      jobs_.push_back({s, 0, false});
    }
    jobAdded_.notify_one();
  }

  // Reads up to segmentBytes_ bytes into s; true when the input ended.
  bool Fill(Segment& s) {
    size_t n = 0;
    bool ended = false;
    while (n < segmentBytes_) {
      const size_t got = input_.Read(s.text.get() + n, std::min(kReadBlock, segmentBytes_ - n));
      if (got == 0) {
        ended = true;
        s.readFailed = input_.Failed();
        break;
      }
      n += got;
    }
    s.size = s.textSize = n;
    return ended;
  }

  // A segment is handed to the matchers once the opening of the next one is
  // read and copied behind it; a short rest joins the segment before it.
  void Read() {
    Segment* current = TakeFree();
    if (!current) return;
    current->start = 0;
    current->last = current->readFailed = false;
    bool ended = Fill(*current);
    for (;;) {
      if (ended) {
        current->last = true;
        Publish(current);
        return;
      }
      Segment* next = TakeFree();
      if (!next) return;
      next->start = current->start + static_cast<int64_t>(current->size);
      next->last = next->readFailed = false;
      ended = Fill(*next);
      if (ended && next->size < kOverlap) {
        std::memcpy(current->text.get() + current->size, next->text.get(), next->size);
        current->size = current->textSize = current->size + next->size;
        current->readFailed = next->readFailed;
        Release(next);
        continue;  // current ends the input
      }
      std::memcpy(current->text.get() + current->size, next->text.get(), kOverlap);
      current->textSize = current->size + kOverlap;
      Publish(current);
      current = next;
    }
  }

  void Match() {
    for (;;) {
      Job job;
      {
        std::unique_lock lock(mutex_);
        jobAdded_.wait(lock, [&] { return stopped_ || !jobs_.empty(); });
        if (stopped_) return;
        job = jobs_.front();
        jobs_.pop_front();
      }
      (job.again ? pass_.rematch : pass_.match)(*job.segment, job.from, pass_);
      {
        std::lock_guard lock(mutex_);
        job.segment->matched = true;
      }
      segmentMatched_.notify_one();  // only the calling thread waits for it
    }
  }

  ScanInput& input_;
  const Pass pass_;
  const size_t segmentBytes_;
  std::vector<std::unique_ptr<Segment>> segments_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable jobAdded_;       // the matchers wait for jobs
  std::condition_variable segmentFreed_;   // the reader waits for room
  std::condition_variable segmentMatched_; // the calling thread waits for matches
  std::vector<Segment*> free_;
  std::deque<Segment*> ordered_;  // read, in input order, until the actions take them
  std::deque<Job> jobs_;
  bool stopped_ = false;
};

// Runs the actions of s's matches from its k-th, at pos, while they start
// before until; each match's next byte is held under a NUL. Returns the
// last action's result.
int Deliver(const Action& action, Segment& s, size_t& k, int64_t& pos, int64_t until) {
  // In locals: the actions may write anywhere, so fields would be loaded
  // again after every call.
  const auto function = action.function;
  const auto byRule = action.byRule;
  void* const context = action.context;
  uint32_t* const first = s.matches.data();
  const uint32_t* match = first + k;
  const uint32_t* const end = first + s.matchCount;
  char* const base = s.text.get() - s.start;
  char* text = base + pos;
  const char* const stop = base + std::min(until, s.start + static_cast<int64_t>(s.textSize) + 1);
  int result = kContinue;
  while (match != end && text < stop) {
    // The match read once: tokenLength may alias it.
    const uint32_t m = *match++;
    const size_t length = LengthOf(m);
    const Rule rule = static_cast<Rule>(m >> kLengthBits);
    char* const after = text + length;
    const char held = *after;
    *after = '\0';
    tokenText = text;
    tokenLength = static_cast<int>(length);
    result = byRule ? byRule[static_cast<uint8_t>(rule)](context) : function(context, rule);
    *after = held;
    text = after;
    if (result != kContinue) break;
  }
  k = static_cast<size_t>(match - first);
  pos = text - base;
  return result;
}

size_t SegmentBytes() { return std::max(pipelineSegmentBytes, kMinSegment); }

// The processors this process may run on (taskset, a container's set), else
// all of them.
int AllowedProcessors() {
  int processors = static_cast<int>(std::thread::hardware_concurrency());
#ifdef __linux__
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) processors = CPU_COUNT(&allowed);
#endif
  return processors;
}

// Threads of their own pay only with a second processor to run on (or when
// a test asks for them).
bool ThreadsPay() { return pipelineMatchingThreads > 0 || AllowedProcessors() > 1; }

// The processors less spare (those the calling thread keeps busy), at least
// one, at most limit.
int MatchingThreads(int spare, int limit) {
  if (pipelineMatchingThreads > 0) return pipelineMatchingThreads;
  return std::clamp(AllowedProcessors() - spare, 1, limit);
}

// The actions over the segments in order, each joined to the next where
// their matches meet. Returns kContinue when the input ended and its action
// went on.
int RunActions(Pipeline& pipeline, const Action& action, int condition) {
  Segment* current = pipeline.TakeMatched();
  if (!current) return kScannerInternalError;
  size_t k = 0;  // current's next match, at pos
  int64_t pos = current->scanFrom;
  int result;
  for (;;) {
    result = Deliver(action, *current, k, pos, current->start + static_cast<int64_t>(current->size));
    if (result != kContinue) return result;
    if (current->result != kTailEnds) break;
    // The tail's matches, up to the first start that the next segment shares.
    Segment* next = pipeline.TakeMatched();
    if (!next) return kScannerInternalError;
    size_t j = 0;
    int64_t at = next->scanFrom;
    for (;;) {
      while (j < next->matchCount && at < pos) at += static_cast<int64_t>(LengthOf(next->matches[j++]));
      if (at == pos) break;
      if (k == current->matchCount) {
        pipeline.Rematch(*next, static_cast<size_t>(pos - next->start));
        j = 0;
        break;
      }
      result = Deliver(action, *current, k, pos, pos + 1);
      if (result != kContinue) return result;
    }
    pipeline.Release(current);
    current = next;
    k = j;
  }
  // The matching ended within current: its remaining matches, then the end
  // of the input or the failure.
  result = Deliver(action, *current, k, pos, INT64_MAX);
  if (result != kContinue) return result;
  if (current->result == 0) {
    char noText[1] = {'\0'};
    tokenText = noText;
    tokenLength = 0;
    return action(EndOfInput(condition));
  }
  action.Failed(current->failure);
  return current->result;
}

}  // namespace

int RunScannerPipelined(const Action& action, RuleSet silentRules, RuleSet joinedRules) {
  ScanInput* const input = scanInput;
  if (!input || input->SizeHint() < pipelineMinBytes || !ThreadsPay()) {
    return RunScanner(action, silentRules, joinedRules);
  }
  const int condition = CurrentStartCondition();
  // The actions bound the pace: a few matchers keep up with them.
  const int matchers = MatchingThreads(1, 3);
  const size_t segmentBytes = SegmentBytes();
  int result;
  {
    std::unique_ptr<Pipeline> pipeline;
    try {
      pipeline = std::make_unique<Pipeline>(
          *input, Pass{condition, silentRules, joinedRules, MatchSegment, MatchAgain}, segmentBytes,
          matchers);
    } catch (const std::bad_alloc&) {
      return RunScanner(action, silentRules, joinedRules);
    }
    if (!pipeline->Start(matchers)) {
      pipeline.reset();
      return RunScanner(action, silentRules, joinedRules);
    }
    result = RunActions(*pipeline, action, condition);
  }
  // The end of the input did not end the run: go on as RunScanner does
  // there, with the input used up.
  if (result == kContinue) return RunScanner(action, silentRules, joinedRules);
  return result;
}

namespace {

// The looks of the segments joined in order: the rules of the pass's
// matches into matched, up to the first of stopRules. False when a scan failed.
bool JoinLooks(Pipeline& pipeline, RuleSet stopRules, RuleSet& matched) {
  matched = 0;
  Segment* current = pipeline.TakeMatched();
  size_t k = 0;  // current's first match not yet counted
  for (;;) {
    if (!current || (current->result != 0 && current->result != kTailEnds)) return false;
    const std::vector<Seen>& a = current->seen;
    auto count = [&](size_t& n, int64_t before) {
      for (; n < a.size() && a[n].start < before; ++n) matched |= RuleSet{1} << RuleNumber(a[n].rule);
      return (matched & stopRules) != 0;
    };
    size_t counted = k;
    if (current->result == 0) {
      count(counted, INT64_MAX);
      return true;
    }
    if (count(counted, current->start + static_cast<int64_t>(current->size))) return true;
    Segment* next = pipeline.TakeMatched();
    if (!next) return false;
    const std::vector<Seen>& b = next->seen;
    // Where the two meet: the first position from next's start that is
    // inside a match of neither. Below tailEnd every match of current is
    // known, so such a position starts a match there; sure is the last
    // position known to start one.
    const int64_t tailEnd = current->start + static_cast<int64_t>(current->size + kTailBytes);
    int64_t at = next->start;
    int64_t sure = -1;
    size_t i = k;
    size_t j = 0;
    for (;;) {
      while (i < a.size() && a[i].end <= at) ++i;
      if (i < a.size() && a[i].start < at) {
        at = a[i].end;
        sure = at;
        continue;
      }
      if (at < tailEnd) sure = at;
      while (j < b.size() && b[j].end <= at) ++j;
      if (j < b.size() && b[j].start < at) {
        at = b[j].end;
        continue;
      }
      if (at != sure) {
        // Past what current's tail tells: next is looked at again from sure.
        pipeline.Rematch(*next, static_cast<size_t>(sure - next->start));
        at = sure;
        j = 0;
      }
      break;
    }
    if (count(counted, at)) return true;
    pipeline.Release(current);
    current = next;
    k = j;
  }
}

}  // namespace

bool LookInParallel(ScanInput& input, int condition, RuleSet transparentRules, RuleSet stopRules,
                    RuleSet& matched) {
  if (input.SizeHint() < pipelineMinBytes || !ThreadsPay()) return false;
  // The calling thread only joins the segments: every processor looks.
  const int matchers = MatchingThreads(0, 7);
  std::unique_ptr<Pipeline> pipeline;
  try {
    pipeline = std::make_unique<Pipeline>(
        input, Pass{condition, transparentRules, 0, LookAtSegment, LookAgain}, SegmentBytes(),
        matchers);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (!pipeline->Start(matchers)) return false;
  const bool told = JoinLooks(*pipeline, stopRules, matched);
  pipeline.reset();  // the reader stops before the input is touched again
  input.Rewind();
  return told;
}

}  // namespace vorn::scan
