// The scanner machinery: the input buffer, its refill, and the matching loop
// that runs the rule automaton (rule_compiler.h) over it.
//
// The buffer holds at most capacity - 1 characters followed by two NUL end
// marks. A match never leaves the buffer: when the automaton reaches the end
// mark, the partial match is moved to the front and more input is read behind
// it. Because rejection falls back over the states visited so far, the buffer
// cannot grow, and a match attempt is limited to capacity - 1 bytes.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define VORN_WIDE_FILTER 1  // 32 positions a step where the processor can
#endif

#include "engine/engine.h"
#include "engine/rule_compiler.h"
#include "engine/rules.h"
#include "engine/scanner.h"

namespace vorn {

namespace scan {
constinit thread_local char* tokenText = nullptr;
constinit thread_local int tokenLength = 0;
constinit thread_local ScanInput* scanInput = nullptr;
constinit thread_local bool wideFilter = true;
constinit thread_local bool movedRows = true;
}  // namespace scan

namespace {

constexpr int kBufferCapacity = 16384;
constexpr int kReadBlockSize = 8192;

struct ScannerState {
  std::unique_ptr<char[]> chars;            // capacity + 2 (the end marks)
  std::unique_ptr<uint16_t[]> stateStack;   // one state per character + start
  int heldCount = 0;   // input characters in chars
  int64_t bufferStart = 0;  // where chars[0] is in the input since the restart
  int scanPos = 0;     // where the next match starts
  char heldChar = '\0';  // the character under the NUL that ends the token
  bool inputEnded = false;  // the input ended while a partial match was held
  int startCondition = INITIAL;
  StatusKind failure = StatusKind::kNoActionFound;  // why the last failed run ended
};

thread_local ScannerState scanner;

// What the end of the buffer means for the match under way.
enum class BufferEnd {
  kGoOn,        // more characters to consume
  kMatchEnds,   // find the rule over what was consumed
  kInputEnds,   // nothing held and nothing more to read
  kFailed,
};

void Flush(ScannerState& s) {
  s.heldCount = 0;
  s.bufferStart = 0;
  s.scanPos = 0;
  s.heldChar = '\0';
  s.inputEnded = false;
  if (s.chars) {
    s.chars[0] = '\0';
    s.chars[1] = '\0';
  }
  scan::tokenText = s.chars.get();
}

// The scan cannot go on: the run ends with result, and the buffer is flushed
// so that the next run starts clean. RunScanner tells the action why.
int Fail(ScannerState& s, int result, StatusKind why) {
  Flush(s);
  s.failure = why;
  return result;
}

BufferEnd Refill(ScannerState& s, int& start, int& pos, int& failure) {
  char* chars = s.chars.get();
  int moved = pos - start;
  std::memmove(chars, chars + start, static_cast<size_t>(moved));
  s.bufferStart += start;
  int read = 0;
  ScanInput* input = scan::scanInput;
  // After the input has ended once, reading again is not sure to end again.
  if (!s.inputEnded) {
    int room = kBufferCapacity - moved - 1;
    if (room <= 0) {
      failure = Fail(s, kScannerOverflow, StatusKind::kBufferOverflow);
      return BufferEnd::kFailed;
    }
    if (input) {
      size_t max = static_cast<size_t>(std::min(room, kReadBlockSize));
      read = static_cast<int>(std::min(input->Read(chars + moved, max), max));
    }
    if (read == 0 && input && input->Failed()) {
      failure = Fail(s, kScannerReadFailed, StatusKind::kReadFailed);
      return BufferEnd::kFailed;
    }
  }
  if (read == 0 && moved == 0) {
    scan::RestartScanner(input);
    return BufferEnd::kInputEnds;
  }
  BufferEnd outcome = BufferEnd::kGoOn;
  if (read == 0) {
    s.inputEnded = true;
    outcome = BufferEnd::kMatchEnds;
  }
  s.heldCount = moved + read;
  chars[s.heldCount] = '\0';
  chars[s.heldCount + 1] = '\0';
  start = 0;
  pos = moved;
  return outcome;
}

// For each state that keeps itself on some bytes (inside a name, blanks, a
// string or a comment), those bytes as a table of 256 flags, so that a run
// of them costs one load and one test a byte. The end mark (byte 0) always
// leaves the state. Shared by all threads; the automaton never changes.
// A state left only by a few bytes (inside a comment or a string) is also
// given those bytes, so that long runs are passed over 16 bytes at a time.
constexpr int kMaxLeavingBytes = 4;

// Per state that keeps itself: 256 flags, then at kLeavingCount the number
// of bytes that leave it when they are few (0 when they are many), then
// those bytes (byte 0 always leaves; unused entries repeat it).
constexpr unsigned kLeavingCount = 256;
constexpr unsigned kStayStride = 264;

struct StayTables {
  std::vector<uint8_t> flags;  // kStayStride per state that keeps itself
  std::vector<int32_t> start;  // per state: its flags in flags, or -1
};

// Passes over the bytes from p that are none of leaving, while 16 of them
// can be read before limit.
inline const unsigned char* SkipStaying(const unsigned char* p, const unsigned char* limit,
                                        const uint8_t* leaving) {
#ifdef __SSE2__
  const __m128i a = _mm_set1_epi8(static_cast<char>(leaving[0]));
  const __m128i b = _mm_set1_epi8(static_cast<char>(leaving[1]));
  const __m128i c = _mm_set1_epi8(static_cast<char>(leaving[2]));
  const __m128i d = _mm_set1_epi8(static_cast<char>(leaving[3]));
  while (limit - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, a), _mm_cmpeq_epi8(v, b)),
                                     _mm_or_si128(_mm_cmpeq_epi8(v, c), _mm_cmpeq_epi8(v, d)));
    const int mask = _mm_movemask_epi8(hit);
    if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
#else
  (void)limit;
  (void)leaving;
#endif
  return p;
}

const StayTables& StayTablesFor(const Automaton& dfa) {
  static const StayTables tables = [&] {
    StayTables t;
    t.start.assign(static_cast<size_t>(dfa.stateCount), -1);
    for (int state = 0; state < dfa.stateCount; ++state) {
      const unsigned row = dfa.Row(state);
      bool keeps = false;
      for (int c = 1; c < dfa.classCount && !keeps; ++c) keeps = dfa.next[row + c] == row;
      if (!keeps) continue;
      t.start[static_cast<size_t>(state)] = static_cast<int32_t>(t.flags.size());
      std::array<uint8_t, kStayStride - kLeavingCount - 1> leaving{};
      unsigned count = 0;
      for (unsigned b = 0; b < 256; ++b) {
        const bool stays = b != 0 && dfa.next[row + dfa.byteClass[b]] == row;
        t.flags.push_back(stays);
        if (!stays && count <= kMaxLeavingBytes) {
          if (count < kMaxLeavingBytes) leaving[count] = static_cast<uint8_t>(b);
          ++count;
        }
      }
      t.flags.push_back(count <= kMaxLeavingBytes ? static_cast<uint8_t>(count) : 0);
      t.flags.insert(t.flags.end(), leaving.begin(), leaving.end());
    }
    return t;
  }();
  return tables;
}

// The matching loop's own copy of the automaton's rows, moved so that the
// kind of a row is told by comparing it with a constant: the rows of states
// that go on and accept nothing stay below kAcceptingRows, those of states
// that go on and accept start there, and those of states that stop (the jam
// state first) start at kStopRows, below kEndOfBufferTarget. Only the rows
// of states that go on are held. Where the automaton's rows do not fit so,
// they stay where they are, and the loop compares with their bounds.
constexpr unsigned kAcceptingRows = 0x4000;
constexpr unsigned kStopRows = 0x8000;

struct LoopRows {
  bool moved = false;
  unsigned firstAcceptRow = 0;
  unsigned firstStopRow = 0;
  unsigned jamRow = 0;
  std::array<unsigned, kStartConditionCount> startRow{};
  std::vector<uint16_t> next;
  // Per row >> rowShift: the stay flags of the state (StayTables), or null,
  // and the lowest rule that the state accepts, or 0.
  std::vector<const uint8_t*> stayAt;
  std::vector<uint8_t> lowestRule;
};

LoopRows BuildLoopRows(const Automaton& dfa, bool wanted) {
  const unsigned firstAcceptRow = dfa.Row(dfa.firstAcceptState);
  const unsigned firstStopRow = dfa.Row(dfa.firstStopState);
  const unsigned endRow = static_cast<unsigned>(dfa.stateCount) << dfa.rowShift;
  LoopRows rows;
  rows.moved = wanted && firstAcceptRow <= kAcceptingRows &&
               kAcceptingRows + (firstStopRow - firstAcceptRow) <= kStopRows &&
               kStopRows + (endRow - firstStopRow) <= kEndOfBufferTarget;
  const unsigned jamRow = dfa.Row(dfa.jamState);
  const unsigned width = 1u << dfa.rowShift;
  auto place = [&](unsigned row) -> unsigned {
    if (!rows.moved || row == kEndOfBufferTarget || row < firstAcceptRow) return row;
    if (row < firstStopRow) return kAcceptingRows + (row - firstAcceptRow);
    if (row == jamRow) return kStopRows;
    return kStopRows + (row - firstStopRow) + (row < jamRow ? width : 0);
  };
  rows.firstAcceptRow = rows.moved ? kAcceptingRows : firstAcceptRow;
  rows.firstStopRow = rows.moved ? kStopRows : firstStopRow;
  rows.jamRow = place(jamRow);
  for (int c = 0; c < kStartConditionCount; ++c) rows.startRow[c] = place(dfa.Row(dfa.startState[c]));
  const size_t states = (place(endRow - 1) >> dfa.rowShift) + 1;
  rows.next.assign(firstStopRow == 0 ? 0 : place(firstStopRow - 1) + 1, kEndOfBufferTarget);
  rows.stayAt.assign(states, nullptr);
  rows.lowestRule.assign(states, 0);
  // The rows of the states that go on, in two runs, their targets moved.
  // Branch-free, so that the compiler does it a vector at a time: what
  // each bound passed adds, the jam state and the end mark target apart.
  const uint16_t toAccepting = static_cast<uint16_t>(place(firstAcceptRow) - firstAcceptRow);
  const uint16_t toStop = static_cast<uint16_t>(place(jamRow + width) - (jamRow + width) - toAccepting);
  const uint16_t beforeJam = static_cast<uint16_t>(rows.moved ? width : 0);
  const uint16_t toJam = static_cast<uint16_t>(place(jamRow) - jamRow - toAccepting - toStop);
  const uint16_t a = static_cast<uint16_t>(firstAcceptRow);
  const uint16_t z = static_cast<uint16_t>(firstStopRow);
  const uint16_t j = static_cast<uint16_t>(jamRow);
  auto move = [=](uint16_t to) -> uint16_t {
    uint16_t by = static_cast<uint16_t>((to >= a ? toAccepting : 0) + (to >= z ? toStop : 0) +
                                        (to >= z && to < j ? beforeJam : 0) +
                                        (to == j ? toJam : 0));
    by = to == kEndOfBufferTarget ? 0 : by;
    return static_cast<uint16_t>(to + by);
  };
  const uint16_t* const from = dfa.next.data();
  std::transform(from, from + firstAcceptRow, rows.next.begin(), move);
  std::transform(from + firstAcceptRow, from + firstStopRow,
                 rows.next.begin() + place(firstAcceptRow), move);
  const StayTables& stays = StayTablesFor(dfa);
  for (int state = 0; state < dfa.stateCount; ++state) {
    const unsigned at = place(dfa.Row(state));
    const size_t i = at >> dfa.rowShift;
    const int32_t flags = stays.start[static_cast<size_t>(state)];
    if (flags >= 0) rows.stayAt[i] = stays.flags.data() + flags;
    if (dfa.acceptBegin[state] != dfa.acceptBegin[state + 1]) {
      rows.lowestRule[i] = dfa.acceptList[dfa.acceptBegin[state]];
    }
  }
  return rows;
}

// Shared by all threads: the rows moved where they fit and moved is asked
// for, else as they are.
const LoopRows& LoopRowsFor(const Automaton& dfa, bool moved) {
  if (moved) {
    static const LoopRows rows = BuildLoopRows(dfa, true);
    if (rows.moved) return rows;
  }
  static const LoopRows kept = BuildLoopRows(dfa, false);
  return kept;
}

// What the first one or two characters of a match decide, per start
// condition, so that most matches need not run the automaton:
//
// - firstByte[b]: kSkipByte when a match that starts with the byte b is
//   silent and every byte it may go on with starts a match of the same kind
//   (a stray character or a run of blanks in the classification pass), so
//   such bytes are passed over one by one; or 0.
// - pairs (c, d): the rule when c leads from the start state to a state
//   whose lowest rule is silent or joined and that cannot go on with d, so c
//   alone is the match; kSilentMark is added for a silent rule. A run of
//   silent ones is passed over in a short loop; a run of one joined rule is
//   one call.
// - alone (c, d): the same for the other rules, each c alone one match (a
//   comma, a blank before a letter), which needs neither the automaton nor
//   the search for the rule.
// Byte 0 is never decided here: it is an end mark or a NUL of the input,
// which only the full path tells apart.
constexpr uint8_t kSilentMark = 0x80;
constexpr uint8_t kSkipByte = 0xFF;
constexpr unsigned kMaxOneCharClasses = 64;

// Where the tables pass over nearly every byte (the classification pass),
// a filter tests 16 or 32 positions at once, each by its byte and the two
// after it: it flags every position that the automaton does not pass over,
// but inside a run of blanks (BlockFilter::run), and some more. A position
// is flagged when one of its three bytes is NUL (an end mark or a NUL of
// the input), when its byte is one of always, with lowPairs when it and the
// next byte are both blanks or control characters (at most kLowByte) and no
// run, or when its three bytes, each with bit 5 set (which folds the case
// of letters), are one of the triples. A position that the tables do not
// pass over and whose first two bytes lead the automaton to a state that
// accepts nothing and goes on with only one (folded) byte is a triple; any
// other is flagged by its byte alone. A condition whose stops are too many
// kinds for this has no filter.
constexpr unsigned kMaxAlwaysBytes = 4;
constexpr unsigned kMaxTriples = 8;
constexpr uint8_t kFoldBit = 0x20;
constexpr uint8_t kLowByte = 0x20;

// A byte in each of 32 lanes, for the filter to compare with (16 of them,
// or all 32 where the processor has 32-byte vectors).
struct alignas(32) Lanes {
  std::array<uint8_t, 32> bytes{};
  Lanes& operator=(uint8_t byte) {
    bytes.fill(byte);
    return *this;
  }
  uint8_t byte() const { return bytes[0]; }
};

struct BlockFilter {
  bool enabled = false;
  bool lowPairs = false;
  // Unused entries repeat the first, so that every entry can be tested.
  std::array<Lanes, kMaxAlwaysBytes> always{};
  // Folded, the first bytes all different; an unused first is NUL, which
  // no folded byte is.
  std::array<Lanes, kMaxTriples> first{};
  std::array<Lanes, kMaxTriples> second{};
  std::array<Lanes, kMaxTriples> third{};
  // The same tests by sets, for the 32-position loop: per byte of the three
  // (index 0, 1, 2), what its low nibble and its high nibble allow, bit k
  // for bucket k (both halves of each entry alike, one per 128-bit lane). A
  // position is flagged when its three bytes share a bucket. Bucket k < the
  // triples' count is triple k; the always bytes take the next, allowing any
  // second and third byte. A bucket holds every byte of its nibbles' product,
  // so it may flag more than its bytes, never less.
  std::array<Lanes, 3> lowNibbles{};
  std::array<Lanes, 3> highNibbles{};
  // Where every byte of these leads the automaton to a silent state that
  // keeps itself on them and leads nowhere else (blanks): the bytes. The
  // filter does not stop in a run of them; where it stops on one, the run
  // is the match it is when it ends in the buffer.
  const uint8_t* run = nullptr;
  // Bytes whose every match from the start is silent (a string, a comment):
  // where the filter stops on one, the automaton's match is passed over
  // here, over the automaton's own rows, when it ends before a NUL.
  std::array<uint8_t, 256> whole{};
  const uint16_t* next = nullptr;
  unsigned startRow = 0;
  unsigned jamRow = 0;
  unsigned firstAcceptRow = 0;
  unsigned firstStopRow = 0;
  const int32_t* stayStart = nullptr;  // StayTables, per state
  const uint8_t* stayFlags = nullptr;
};

struct OneCharTables {
  RuleSet silentRules = 0;
  RuleSet joinedRules = 0;
  bool built = false;
  std::array<std::array<uint8_t, 256>, kStartConditionCount> firstByte{};
  std::array<std::array<uint8_t, kMaxOneCharClasses * kMaxOneCharClasses>,
             kStartConditionCount> pairs{};
  // Any kSkipByte entry in firstByte or any pair entry marked.
  std::array<bool, kStartConditionCount> anyShortcut{};
  // Per class pair (c, d), 2^rowShift by 2^rowShift: the rule when c alone
  // is the whole match whatever follows d, for the rules that are neither
  // silent nor joined (nor rule 23, which is never one character). Else 0.
  std::array<std::vector<uint8_t>, kStartConditionCount> alone{};
  std::array<BlockFilter, kStartConditionCount> block{};
};

// Whether the tables pass over the byte b followed by c without the
// automaton: a byte of a silent run, or a silent match of b alone.
bool PassesOver(const OneCharTables& tables, const Automaton& dfa, int condition,
                unsigned char b, unsigned char c) {
  if (tables.firstByte[condition][b] == kSkipByte) return true;
  const unsigned classCount = 1u << dfa.rowShift;
  return (tables.pairs[condition][dfa.byteClass[b] * classCount + dfa.byteClass[c]] &
          kSilentMark) != 0;
}

// The filter's flag for the position of b followed by c and d.
[[maybe_unused]] bool FlagsTriple(const BlockFilter& filter, unsigned char b, unsigned char c,
                                  unsigned char d) {
  if (b == 0 || c == 0 || d == 0) return true;
  if (filter.lowPairs && b <= kLowByte && c <= kLowByte) return true;
  for (const Lanes& a : filter.always) {
    if (b == a.byte()) return true;
  }
  for (unsigned i = 0; i < kMaxTriples; ++i) {
    if ((b | kFoldBit) == filter.first[i].byte() && (c | kFoldBit) == filter.second[i].byte() &&
        (d | kFoldBit) == filter.third[i].byte()) {
      return true;
    }
  }
  return false;
}

// The bytes of runs of blanks (BlockFilter::run) in a condition, or null:
// each of them leads from the start to a silent state that goes on with
// each of them to the run state and nowhere else; the run state keeps
// itself on them and goes nowhere else. So a run of them from a match start
// is one silent match, up to the first other byte.
template <typename SilentAccept>
const uint8_t* DeriveRun(const OneCharTables& tables, const Automaton& dfa, int condition,
                         const SilentAccept& silentAccept) {
  const unsigned startRow = dfa.Row(dfa.startState[condition]);
  const unsigned jamRow = dfa.Row(dfa.jamState);
  const unsigned firstStopRow = dfa.Row(dfa.firstStopState);
  // Where two low bytes that the tables send on lead.
  unsigned runRow = jamRow;
  for (unsigned b = 1; b <= kLowByte && runRow == jamRow; ++b) {
    for (unsigned c = 1; c <= kLowByte && runRow == jamRow; ++c) {
      if (!PassesOver(tables, dfa, condition, static_cast<unsigned char>(b),
                      static_cast<unsigned char>(c))) {
        const unsigned x = dfa.next[startRow + dfa.byteClass[b]];
        if (x != kEndOfBufferTarget) runRow = dfa.next[x + dfa.byteClass[c]];
      }
    }
  }
  if (runRow == jamRow || !silentAccept(runRow) || runRow >= firstStopRow) return nullptr;
  const StayTables& stays = StayTablesFor(dfa);
  const int32_t at = stays.start[runRow >> dfa.rowShift];
  if (at < 0) return nullptr;
  const uint8_t* const run = stays.flags.data() + at;
  for (unsigned b = 1; b < 256; ++b) {
    if (!run[b]) {
      if (dfa.next[runRow + dfa.byteClass[b]] != jamRow) return nullptr;
      continue;
    }
    const unsigned x = dfa.next[startRow + dfa.byteClass[b]];
    if (x == kEndOfBufferTarget || !silentAccept(x) || x >= firstStopRow) return nullptr;
    for (unsigned c = 1; c < 256; ++c) {
      if (dfa.next[x + dfa.byteClass[c]] != (run[c] ? runRow : jamRow)) return nullptr;
    }
  }
  return run;
}

// BlockFilter::whole and what its matching needs: of the bytes that the
// filter stops on by themselves, those from which every state reachable
// that accepts has a silent lowest rule (and is no rejected rule's).
void DeriveWhole(const Automaton& dfa, int condition, RuleSet silentRules,
                 const std::vector<uint8_t>& bytes, BlockFilter& filter) {
  const StayTables& stays = StayTablesFor(dfa);
  filter.next = dfa.next.data();
  filter.startRow = dfa.Row(dfa.startState[condition]);
  filter.jamRow = dfa.Row(dfa.jamState);
  filter.firstAcceptRow = dfa.Row(dfa.firstAcceptState);
  filter.firstStopRow = dfa.Row(dfa.firstStopState);
  filter.stayStart = stays.start.data();
  filter.stayFlags = stays.flags.data();
  for (uint8_t b : bytes) {
    const unsigned x = dfa.next[filter.startRow + dfa.byteClass[b]];
    if (b == 0 || x == kEndOfBufferTarget || x == filter.jamRow) continue;
    std::vector<bool> seen(static_cast<size_t>(dfa.stateCount), false);
    std::vector<unsigned> todo = {x};
    seen[x >> dfa.rowShift] = true;
    bool silent = true;
    while (!todo.empty() && silent) {
      const unsigned row = todo.back();
      todo.pop_back();
      const int state = static_cast<int>(row >> dfa.rowShift);
      if (dfa.acceptBegin[state] != dfa.acceptBegin[state + 1]) {
        const int rule = dfa.acceptList[dfa.acceptBegin[state]];
        silent = ((silentRules >> rule) & 1) != 0 && rule != RuleNumber(Rule::kAliasedItem);
      }
      if (row >= filter.firstStopRow) continue;
      for (int cls = 1; cls < dfa.classCount; ++cls) {  // class 0: the full path's
        const unsigned to = dfa.next[row + static_cast<unsigned>(cls)];
        if (to == kEndOfBufferTarget || to == filter.jamRow || seen[to >> dfa.rowShift]) continue;
        seen[to >> dfa.rowShift] = true;
        todo.push_back(to);
      }
    }
    filter.whole[b] = silent;
  }
}

// The filter for one condition, or none (enabled false) when the positions
// that the tables do not pass over are too many kinds for it.
BlockFilter DeriveBlockFilter(const OneCharTables& tables, const Automaton& dfa, int condition,
                              RuleSet silentRules) {
  BlockFilter filter;
  if (!tables.anyShortcut[condition]) return filter;
  const unsigned startRow = dfa.Row(dfa.startState[condition]);
  const unsigned jamRow = dfa.Row(dfa.jamState);
  const unsigned firstAcceptRow = dfa.Row(dfa.firstAcceptState);
  const unsigned firstStopRow = dfa.Row(dfa.firstStopState);
  auto silentAccept = [&](unsigned row) {
    const int state = static_cast<int>(row >> dfa.rowShift);
    return row >= firstAcceptRow && row != jamRow && row != kEndOfBufferTarget &&
           ((silentRules >> dfa.acceptList[dfa.acceptBegin[state]]) & 1) != 0;
  };
  filter.run = DeriveRun(tables, dfa, condition, silentAccept);
  // The bytes but NUL by class, classes in order.
  const unsigned classes = static_cast<unsigned>(dfa.classCount);
  std::vector<unsigned> classBegin(classes + 1, 0);
  std::array<uint8_t, 256> byClassOrder{};
  for (unsigned d = 1; d < 256; ++d) ++classBegin[dfa.byteClass[d] + 1];
  for (unsigned cls = 0; cls < classes; ++cls) classBegin[cls + 1] += classBegin[cls];
  {
    std::vector<unsigned> fill(classBegin.begin(), classBegin.end() - 1);
    for (unsigned d = 1; d < 256; ++d) {
      byClassOrder[fill[dfa.byteClass[d]]++] = static_cast<uint8_t>(d);
    }
  }
  std::vector<uint8_t> always;
  struct Triple {
    uint8_t first, second, third;
  };
  std::vector<Triple> triples;
  for (unsigned b = 1; b < 256; ++b) {
    if (tables.firstByte[condition][b] == kSkipByte) continue;  // passed over before any byte
    const unsigned x = dfa.next[startRow + dfa.byteClass[b]];
    std::vector<Triple> mine;
    bool byItself = false;  // flagged whatever follows
    // The bytes after b, a class at a time: the tables decide by class.
    for (unsigned n = 0; n < 255 && !byItself; ++n) {
      const unsigned c = byClassOrder[n];
      if (n == classBegin[dfa.byteClass[c]] &&
          PassesOver(tables, dfa, condition, static_cast<unsigned char>(b),
                     static_cast<unsigned char>(c))) {
        n = classBegin[dfa.byteClass[c] + 1] - 1;  // the whole class passes
        continue;
      }
      if (filter.run && filter.run[b] && filter.run[c]) continue;  // a run, passed over
      if (b <= kLowByte && c <= kLowByte) {
        filter.lowPairs = true;
        continue;
      }
      // b alone is a silent match unless the automaton goes on past c.
      if (!silentAccept(x) || x >= firstStopRow) {
        byItself = true;
        break;
      }
      const unsigned y = dfa.next[x + dfa.byteClass[c]];
      if (y == jamRow) continue;
      int third = -1;
      if (y == kEndOfBufferTarget || y >= firstAcceptRow) byItself = true;
      for (unsigned cls = 0; cls < classes && !byItself; ++cls) {
        if (dfa.next[y + cls] == jamRow) continue;
        for (unsigned i = classBegin[cls]; i < classBegin[cls + 1] && !byItself; ++i) {
          const int folded = byClassOrder[i] | kFoldBit;
          byItself = third >= 0 && third != folded;
          third = folded;
        }
      }
      if (byItself || third < 0) continue;
      const Triple t{static_cast<uint8_t>(b | kFoldBit), static_cast<uint8_t>(c | kFoldBit),
                     static_cast<uint8_t>(third)};
      byItself = !mine.empty() && (mine[0].second != t.second || mine[0].third != t.third);
      if (mine.empty()) mine.push_back(t);
    }
    if (byItself) {
      always.push_back(static_cast<uint8_t>(b));
      if (always.size() > kMaxAlwaysBytes) return BlockFilter{};
      continue;
    }
    if (mine.empty()) continue;
    // One triple per folded first byte: the other case of b gives the same.
    const auto same = std::find_if(triples.begin(), triples.end(),
                                   [&](const Triple& t) { return t.first == mine[0].first; });
    if (same == triples.end()) {
      triples.push_back(mine[0]);
    } else if (same->second != mine[0].second || same->third != mine[0].third) {
      return BlockFilter{};
    }
  }
  if (always.size() > kMaxAlwaysBytes || triples.size() > kMaxTriples) return BlockFilter{};
  DeriveWhole(dfa, condition, silentRules, always, filter);
  // The buckets: triple k in bucket k; the always bytes in the next, or in
  // the last with the triples' when every bucket is taken.
  auto allow = [&](unsigned at, unsigned bucket, unsigned byte) {
    filter.lowNibbles[at].bytes[byte & 15] |= static_cast<uint8_t>(1u << bucket);
    filter.highNibbles[at].bytes[byte >> 4] |= static_cast<uint8_t>(1u << bucket);
  };
  for (unsigned k = 0; k < triples.size(); ++k) {
    const std::array<uint8_t, 3> folded = {triples[k].first, triples[k].second, triples[k].third};
    for (unsigned at = 0; at < 3; ++at) {
      allow(at, k, folded[at]);
      allow(at, k, folded[at] & ~kFoldBit);
    }
  }
  if (!always.empty()) {
    const unsigned bucket =
        std::min<unsigned>(static_cast<unsigned>(triples.size()), kMaxTriples - 1);
    for (uint8_t b : always) allow(0, bucket, b);
    for (unsigned at = 1; at < 3; ++at) {
      for (unsigned nibble = 0; nibble < 16; ++nibble) allow(at, bucket, nibble << 4 | nibble);
    }
  }
  for (unsigned at = 0; at < 3; ++at) {
    for (Lanes* nibbles : {&filter.lowNibbles[at], &filter.highNibbles[at]}) {
      std::copy_n(nibbles->bytes.begin(), 16, nibbles->bytes.begin() + 16);
    }
  }
  if (always.empty()) always.push_back(0);
  for (unsigned i = 0; i < kMaxAlwaysBytes; ++i) {
    filter.always[i] = always[i < always.size() ? i : 0];
  }
  for (size_t i = 0; i < triples.size(); ++i) {
    filter.first[i] = triples[i].first;
    filter.second[i] = triples[i].second;
    filter.third[i] = triples[i].third;
  }
  filter.enabled = true;
  return filter;
}

#ifdef __SSE2__
// The filter's test of sizeof(V) positions from p (two more bytes are
// read), in the compiler's vectors so that one text serves each width:
// lane i of hit is all ones where p[i] followed by p[i + 1] and p[i + 2]
// is flagged. (Vectors pass by reference only: the wide one is for code
// built for AVX2.)
template <typename V>
[[gnu::always_inline]] inline void FlagLanes(const BlockFilter& filter, const unsigned char* p,
                                             V& hit) {
  V here, after, third;
  std::memcpy(&here, p, sizeof here);
  std::memcpy(&after, p + 1, sizeof after);
  std::memcpy(&third, p + 2, sizeof third);
  V lane;
  auto at = [](const Lanes& l) { return __builtin_assume_aligned(l.bytes.data(), 32); };
  V least = here < after ? here : after;
  least = least < third ? least : third;
  hit = V(least == 0);
  if (filter.lowPairs) {
    const V high = here > after ? here : after;
    hit |= V(high <= kLowByte);
  }
  for (const Lanes& a : filter.always) {
    std::memcpy(&lane, at(a), sizeof lane);
    hit |= V(here == lane);
  }
  // Per position the second and third bytes its first byte asks for, or NUL.
  const V foldedHere = here | kFoldBit;
  V second{};
  V last{};
  for (unsigned i = 0; i < kMaxTriples; ++i) {
    std::memcpy(&lane, at(filter.first[i]), sizeof lane);
    const V is = V(foldedHere == lane);
    std::memcpy(&lane, at(filter.second[i]), sizeof lane);
    second |= is & lane;
    std::memcpy(&lane, at(filter.third[i]), sizeof lane);
    last |= is & lane;
  }
  hit |= V((after | kFoldBit) == second) & V((third | kFoldBit) == last);
}
#endif

// The filter's flags for the 16 positions from p, bit i for p[i] followed
// by p[i + 1] and p[i + 2]: 18 bytes are read.
inline unsigned FlagBlock(const BlockFilter& filter, const unsigned char* p) {
#ifdef __SSE2__
  using V = uint8_t __attribute__((vector_size(16)));
  V hit;
  FlagLanes(filter, p, hit);
  return static_cast<unsigned>(_mm_movemask_epi8(__m128i(hit)));
#else
  unsigned flags = 0;
  for (unsigned i = 0; i < 16; ++i) {
    flags |= unsigned{FlagsTriple(filter, p[i], p[i + 1], p[i + 2])} << i;
  }
  return flags;
#endif
}

#ifdef __SSE2__
constexpr bool kBlockSkip = true;
#else
constexpr bool kBlockSkip = false;  // one position at a time is no faster than the tables
#endif

// Passes over the positions from p that the filter does not flag, while 18
// bytes can be read before limit.
inline const unsigned char* SkipUnflagged(const BlockFilter& filter, const unsigned char* p,
                                          const unsigned char* limit) {
  while (limit - p >= 18) {
    const BlockFilter* f = &filter;
#ifdef __GNUC__
    // The filter's lanes are read where they stand at each block, not kept
    // in registers too few for them (and spilled at every call).
    asm("" : "+r"(f));
#endif
    const unsigned flags = FlagBlock(*f, p);
    if (flags != 0) return p + __builtin_ctz(flags);
    p += 16;
  }
  return p;
}

#ifdef VORN_WIDE_FILTER
// FlagBlock over 32 positions (34 bytes read), for processors with AVX2: by
// the buckets, two table look-ups for each of the three bytes.
struct WideTables {
  __m256i low[3], high[3];
  bool lowPairs;
};

__attribute__((target("avx2"))) inline WideTables WideTablesOf(const BlockFilter& filter) {
  WideTables t;
  for (unsigned at = 0; at < 3; ++at) {
    const uint8_t* const low = filter.lowNibbles[at].bytes.data();
    const uint8_t* const high = filter.highNibbles[at].bytes.data();
    t.low[at] = _mm256_load_si256(reinterpret_cast<const __m256i*>(low));
    t.high[at] = _mm256_load_si256(reinterpret_cast<const __m256i*>(high));
  }
  t.lowPairs = filter.lowPairs;
  return t;
}

__attribute__((target("avx2"))) inline unsigned FlagWideBlock(const WideTables& t,
                                                               const unsigned char* p) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i zero = _mm256_setzero_si256();
  __m256i v[3];
  __m256i shared;
  for (unsigned at = 0; at < 3; ++at) {
    v[at] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + at));
    const __m256i low = _mm256_shuffle_epi8(t.low[at], _mm256_and_si256(v[at], nibble));
    const __m256i high =
        _mm256_shuffle_epi8(t.high[at], _mm256_and_si256(_mm256_srli_epi16(v[at], 4), nibble));
    const __m256i in = _mm256_and_si256(low, high);
    shared = at == 0 ? in : _mm256_and_si256(shared, in);
  }
  const __m256i least = _mm256_min_epu8(_mm256_min_epu8(v[0], v[1]), v[2]);
  __m256i quiet =
      _mm256_andnot_si256(_mm256_cmpeq_epi8(least, zero), _mm256_cmpeq_epi8(shared, zero));
  if (t.lowPairs) {
    const __m256i high = _mm256_max_epu8(v[0], v[1]);
    const __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(high, _mm256_set1_epi8(kLowByte)), high);
    quiet = _mm256_andnot_si256(low, quiet);
  }
  return ~static_cast<unsigned>(_mm256_movemask_epi8(quiet));
}

// SkipUnflagged 32 positions a step, then 16.
__attribute__((target("avx2"))) inline const unsigned char* SkipUnflaggedWide(
    const WideTables& tables, const BlockFilter& filter, const unsigned char* p,
    const unsigned char* limit) {
  while (limit - p >= 34) {
    const unsigned flags = FlagWideBlock(tables, p);
    if (flags != 0) return p + __builtin_ctz(flags);
    p += 32;
  }
  return SkipUnflagged(filter, p, limit);
}

bool HasWideFilter() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#else
bool HasWideFilter() { return false; }
#endif

// The automaton's match from p, a byte of BlockFilter::whole, as the
// matching loop finds it: where the longest accepted prefix ends, or null
// where the match reaches a NUL (an end mark or a NUL of the input, which
// the full path tells apart) or accepts nothing.
inline const unsigned char* PassWhole(const BlockFilter& filter, const uint8_t* byteClass,
                                      int rowShift, const unsigned char* p,
                                      const unsigned char* limit) {
  const uint16_t* const next = filter.next;
  const unsigned char* end = nullptr;
  unsigned row = filter.startRow;
  for (;;) {
    const unsigned to = next[row + byteClass[*p]];
    if (to >= filter.firstStopRow) {
      if (to == kEndOfBufferTarget) return nullptr;
      return to == filter.jamRow ? end : p + 1;
    }
    ++p;
    if (to == row) {
      // Strings and comments here are mostly short: 16 bytes a step at once.
      const uint8_t* const stay = filter.stayFlags + filter.stayStart[to >> rowShift];
      if (stay[kLeavingCount] != 0) p = SkipStaying(p, limit, stay + kLeavingCount + 1);
      while (stay[*p]) ++p;
    }
    end = to >= filter.firstAcceptRow ? p : end;
    row = to;
  }
}

// The positions from start that need no automaton, passed over: 16 or 32
// at a time up to one that the filter flags, which the tables then decide,
// and a run of blanks, a string or a comment there as its match when it
// ends in the buffer. The bytes read stop at the end marks after the held
// bytes. Returns where the automaton or a joined run must take over, its
// pair entry in mark.
template <bool kWide>
inline int PassSilent(const BlockFilter& filter, const uint8_t* skip, const uint8_t* pairs,
                      const uint8_t* byteClass, int rowShift, const unsigned char* base,
                      int start, int heldCount, uint8_t& mark) {
  const unsigned char* const limit = base + heldCount + 2;
  const uint8_t* const run = filter.run;
#ifdef VORN_WIDE_FILTER
  // Loaded once, kept in registers over the stops.
  [[maybe_unused]] const WideTables tables = kWide ? WideTablesOf(filter) : WideTables{};
#endif
  for (;;) {
    const unsigned char* const from = base + start;
    const unsigned char* stop;
#ifdef VORN_WIDE_FILTER
    if constexpr (kWide) {
      stop = SkipUnflaggedWide(tables, filter, from, limit);
    } else
#endif
    {
      stop = SkipUnflagged(filter, from, limit);
    }
    if (run && run[*stop]) [[unlikely]] {
      // In a run of blanks, passed over up to here: each position before
      // it was a silent character or in a run, so the run starts at its
      // first blank after from. It is one silent match when it ends before
      // the end marks (or a NUL of the input); else the full path takes it.
      const unsigned char* first = stop;
      while (first != from && run[first[-1]]) --first;
      const unsigned char* p = stop + 1;
      while (run[*p]) ++p;
      if (*p == 0) {
        start = static_cast<int>(first - base);
        mark = 0;
        return start;
      }
      start = static_cast<int>(p - base);
      continue;
    }
    start = static_cast<int>(stop - base);
    if (skip[*stop] != kSkipByte) {
      mark = pairs[(byteClass[stop[0]] << rowShift) + byteClass[stop[1]]];
      if (!(mark & kSilentMark)) {
        if (mark != 0 || !filter.whole[*stop]) return start;
        const unsigned char* const end = PassWhole(filter, byteClass, rowShift, stop, limit);
        if (!end) return start;
        start = static_cast<int>(end - base);
        continue;
      }
    }
    ++start;
  }
}

// Out of line, so that the matching loop of the other passes keeps its
// registers.
[[gnu::noinline]] int PassSilentNarrow(const BlockFilter& filter, const uint8_t* skip,
                                       const uint8_t* pairs, const uint8_t* byteClass,
                                       int rowShift, const unsigned char* base, int start,
                                       int heldCount, uint8_t& mark) {
  return PassSilent<false>(filter, skip, pairs, byteClass, rowShift, base, start, heldCount,
                           mark);
}

// The tables depend only on the automaton, which never changes, and on the
// two rule sets: they are built at the first run with those sets and kept,
// so a run of a short text does not pay for them again.
const OneCharTables& OneCharTablesFor(const Automaton& dfa, RuleSet silentRules,
                                      RuleSet joinedRules) {
  thread_local OneCharTables tables;
  if (tables.built && tables.silentRules == silentRules && tables.joinedRules == joinedRules) {
    return tables;
  }
  tables.silentRules = silentRules;
  tables.joinedRules = joinedRules;
  tables.built = true;
  tables.anyShortcut.fill(false);
  const RuleSet shortRules = silentRules | joinedRules;
  const unsigned classCount = 1u << dfa.rowShift;
  const bool withPairs = shortRules != 0 && classCount <= kMaxOneCharClasses;
  const unsigned firstStopRow = dfa.Row(dfa.firstStopState);
  const unsigned jamRow = dfa.Row(dfa.jamState);
  const unsigned classes = static_cast<unsigned>(dfa.classCount);
  auto lowestRule = [&](unsigned row) -> int {
    int state = static_cast<int>(row >> dfa.rowShift);
    if (dfa.acceptBegin[state] == dfa.acceptBegin[state + 1]) return 0;
    return dfa.acceptList[dfa.acceptBegin[state]];
  };
  for (int condition = 0; condition < kStartConditionCount; ++condition) {
    std::array<uint8_t, 256>& firstByte = tables.firstByte[condition];
    std::array<uint8_t, kMaxOneCharClasses * kMaxOneCharClasses>& pairs = tables.pairs[condition];
    std::vector<uint8_t>& alone = tables.alone[condition];
    firstByte.fill(0);
    pairs.fill(0);
    alone.assign(size_t{classCount} * classCount, 0);
    const unsigned startRow = dfa.Row(dfa.startState[condition]);
    // Per class: kSkipByte or 0.
    std::array<uint8_t, kMaxOneCharClasses * 4> byClass{};
    for (unsigned c = 1; c < classes; ++c) {
      const unsigned x = dfa.next[startRow + c];
      if (x == jamRow || x == kEndOfBufferTarget) continue;
      const int rule = lowestRule(x);
      if (rule == 0) continue;
      if (!((shortRules >> rule) & 1) && rule != RuleNumber(Rule::kAliasedItem)) {
        // Class 0 (an end mark or a NUL) may go on only from a stop state.
        for (unsigned d = 0; d < classes; ++d) {
          if (x >= firstStopRow || dfa.next[x + d] == jamRow) {
            alone[c * classCount + d] = static_cast<uint8_t>(rule);
          }
        }
      }
      if ((silentRules >> rule) & 1) {
        bool sameKind = true;
        // Class 0 is the end mark, which the full path sees.
        for (unsigned d = 1; d < classes && sameKind; ++d) {
          const unsigned y = x >= firstStopRow ? jamRow : dfa.next[x + d];
          sameKind = y == jamRow || (y == x && dfa.next[startRow + d] == x);
        }
        if (sameKind) byClass[c] = kSkipByte;
      }
      if (!withPairs || !((shortRules >> rule) & 1)) continue;
      const uint8_t mark = static_cast<uint8_t>(rule | ((silentRules >> rule) & 1 ? kSilentMark : 0));
      for (unsigned d = 0; d < classes; ++d) {
        if (x >= firstStopRow || dfa.next[x + d] == jamRow) {
          pairs[c * classCount + d] = mark;
          tables.anyShortcut[condition] = true;
        }
      }
    }
    for (unsigned b = 1; b < 256; ++b) {
      firstByte[b] = byClass[dfa.byteClass[b]];
      if (firstByte[b] == kSkipByte) tables.anyShortcut[condition] = true;
    }
    tables.block[condition] = DeriveBlockFilter(tables, dfa, condition, silentRules);
  }
  return tables;
}

bool CreateBuffer(ScannerState& s) {
  s.chars.reset(new (std::nothrow) char[kBufferCapacity + 2]);
  s.stateStack.reset(new (std::nothrow) uint16_t[kBufferCapacity + 2]);
  if (!s.chars || !s.stateStack) {
    s.chars.reset();
    s.stateStack.reset();
    return false;
  }
  Flush(s);
  return true;
}

}  // namespace

namespace scan {

void SetStartCondition(int condition) {
  if (condition >= 0 && condition < kStartConditionCount) {
    scanner.startCondition = condition;
  }
}

int CurrentStartCondition() { return scanner.startCondition; }

int64_t TokenPosition() { return scanner.bufferStart + (tokenText - scanner.chars.get()); }

void RestartScanner(ScanInput* input) {
  Flush(scanner);
  scanInput = input;
}

namespace {

// For an action without a table of its own: rule r's entry calls its
// function with r, its context being the Action.
template <size_t R>
int CallFunction(void* action) {
  const Action& a = *static_cast<const Action*>(action);
  return a.function(a.context, static_cast<Rule>(R));
}
template <size_t... R>
constexpr auto CallFunctionTable(std::index_sequence<R...>) {
  return std::array<int (*)(void*), sizeof...(R)>{&CallFunction<R>...};
}
constexpr auto kCallFunction = CallFunctionTable(std::make_index_sequence<256>());

// Where the loop below hands its matches: to the actions, each match
// NUL-terminated in the buffer while its action runs (but those of plain
// rules), or to a recorder. Hand returns kContinue, start then where the
// next match starts and steered whether an action changed the condition
// from the one given, or the run's result; Resume gives where the next
// match starts after the end of the input.
struct ToActions {
  // Runs to the actions include the classification pass, whose comments
  // and strings are long: their runs are passed over 16 bytes at a time.
  // The recorder (SQL matching) gains nothing from it and keeps the short loop.
  static constexpr bool kSkipLongRuns = true;
  // And their silent matches by the filter, where the condition has one.
  static constexpr bool kFilter = true;
  const Action action;
  ScannerState& s;
  // What each match calls: the action's own table, or one that calls its
  // function (the context then is action, which outlives the copies of this).
  int (*const* const byRule)(void*) = action.byRule ? action.byRule : kCallFunction.data();
  void* const context = action.byRule ? action.context : const_cast<Action*>(&action);

  int Call(Rule rule) const { return byRule[static_cast<uint8_t>(rule)](context); }

  int Hand(Rule rule, char* chars, int& start, int end, int condition, bool& steered) {
    tokenText = chars + start;
    tokenLength = end - start;
    if (Contains(action.plainRules, rule)) {
      // The text stays as it is, and the scan goes on at end. Only a run
      // that ends here leaves where to resume.
      const int result = Call(rule);
      if (result != kContinue) [[unlikely]] {
        s.heldChar = chars[end];
        s.scanPos = end;
      }
      start = end;
      return result;
    }
    s.heldChar = chars[end];
    chars[end] = '\0';
    s.scanPos = end;
    const int result = Call(rule);
    if (result != kContinue) return result;
    start = Resume(chars, end);
    steered = s.startCondition != condition;
    return result;
  }
  // The next match starts where the action left the scan: it may have
  // restarted the scanner or rewritten the text.
  int Resume(char* chars, int) {
    chars[s.scanPos] = s.heldChar;
    return s.scanPos;
  }
  int EndOfInput(char* chars, int condition) {
    tokenText = chars;
    tokenLength = 0;
    return Call(vorn::EndOfInput(condition));
  }
  void Failed(StatusKind why) { action.Failed(why); }
};

struct ToRecorder {
  static constexpr bool kSkipLongRuns = false;
  static constexpr bool kFilter = false;
  MatchRecorder& r;

  int Hand(Rule rule, char*, int& start, int end, int, bool&) {
    const uint32_t length = static_cast<uint32_t>(end - start);
    *r.next++ = static_cast<uint32_t>(RuleNumber(rule)) << MatchRecorder::kLengthBits | length;
    r.covered += length;
    start = end;
    if (r.next == r.end || r.covered >= r.limit) [[unlikely]] return r.flush(r);
    return kContinue;
  }
  int Resume(char*, int end) { return end; }
  int EndOfInput(char*, int) {
    r.endOfInput = true;
    return 0;
  }
  void Failed(StatusKind why) { r.failure = why; }
};

// kWide: the filter 32 positions a step, for a caller built for AVX2.
// kMoved: over LoopRows moved, whose bounds are constants.
template <typename Delivery, bool kMoved, bool kWide = false>
int Scan(Delivery& given, RuleSet silentRules, RuleSet joinedRules) {
  // A copy that no call can reach, so that its members stay in registers.
  Delivery delivery = given;
  const Automaton& dfa = ScannerAutomaton();
  ScannerState& s = scanner;
  if (!s.chars && !CreateBuffer(s)) {
    delivery.Failed(StatusKind::kOutOfMemory);
    return kScannerInternalError;
  }
  // The tables in locals, so that the loop keeps them in registers.
  const LoopRows& rows = LoopRowsFor(dfa, kMoved);
  const uint16_t* const next = rows.next.data();
  const uint8_t* const byteClass = dfa.byteClass.data();
  const uint16_t* const acceptBegin = dfa.acceptBegin.data();
  const uint8_t* const acceptList = dfa.acceptList.data();
  const int rowShift = dfa.rowShift;
  const unsigned firstAcceptRow = kMoved ? kAcceptingRows : rows.firstAcceptRow;
  const unsigned firstStopRow = kMoved ? kStopRows : rows.firstStopRow;
  const unsigned jamRow = kMoved ? kStopRows : rows.jamRow;
  const unsigned nulClass = dfa.nulClass;
  char* const chars = s.chars.get();
  const unsigned char* const base = reinterpret_cast<const unsigned char*>(chars);
  uint16_t* const stack = s.stateStack.get();

  const OneCharTables& oneChar = OneCharTablesFor(dfa, silentRules, joinedRules);
  const uint8_t* const* const stayAt = rows.stayAt.data();
  const uint8_t* const lowestRule = rows.lowestRule.data();
  const unsigned classCount = 1u << rowShift;
  const std::array<unsigned, kStartConditionCount> startRow = rows.startRow;
  auto classAt = [&](int i) -> unsigned {
    return byteClass[static_cast<unsigned char>(chars[i])];
  };
  // The automaton cannot go on: the delivery hears why, then the run ends.
  auto internalError = [&](StatusKind why) {
    delivery.Failed(why);
    return Fail(s, kScannerInternalError, why);
  };
  int start = s.scanPos;
  chars[start] = s.heldChar;
  for (;;) {
    // What the condition decides, for the matches up to the first action
    // that changes it.
    const int condition = s.startCondition;
    const unsigned row0 = startRow[condition];
    const bool shortcut = oneChar.anyShortcut[condition];
    const uint8_t* const alone = oneChar.alone[condition].data();
    for (;;) {
      if (shortcut) {
        const uint8_t* const skip = oneChar.firstByte[condition].data();
        const uint8_t* const table = oneChar.pairs[condition].data();
        uint8_t mark;
        if (kBlockSkip && Delivery::kFilter && oneChar.block[condition].enabled) {
          const BlockFilter& filter = oneChar.block[condition];
          if constexpr (kWide) {
            start = PassSilent<true>(filter, skip, table, byteClass, rowShift, base, start,
                                     s.heldCount, mark);
          } else {
            start = PassSilentNarrow(filter, skip, table, byteClass, rowShift, base, start,
                                     s.heldCount, mark);
          }
        } else {
          for (;;) {
            while (skip[base[start]] == kSkipByte) ++start;
            mark = table[classAt(start) * classCount + classAt(start + 1)];
            if (!(mark & kSilentMark)) break;
            ++start;
          }
        }
        if (mark != 0) {
          // A run of one-character matches of one joined rule, as one match.
          int end = start + 1;
          unsigned after = classAt(end);
          for (;;) {
            unsigned here = after;
            after = classAt(end + 1);
            if (table[here * classCount + after] != mark) break;
            ++end;
          }
          bool steered = false;
          const int result =
              delivery.Hand(static_cast<Rule>(mark), chars, start, end, condition, steered);
          if (result != kContinue) return result;
          if (steered) break;
          continue;
        }
      }
      const size_t first = byteClass[base[start]];
      if (const uint8_t rule = alone[(first << rowShift) + byteClass[base[start + 1]]]) {
        bool steered = false;
        const int result =
            delivery.Hand(static_cast<Rule>(rule), chars, start, start + 1, condition, steered);
        if (result != kContinue) return result;
        if (steered) break;
        continue;
      }

      // Consume characters up to the first state that leads nowhere, keeping
      // only where the longest accepted prefix ends and its state: the states
      // on the way are needed only when a match is rejected, and are then
      // found again. The end marks (and NUL bytes of the input) lead to
      // kEndOfBufferTarget.
      size_t row = row0;
      const unsigned char* p = base + start;
      const unsigned char* acceptEnd = p;
      unsigned acceptRow = jamRow;
      const uint16_t* rowsAt = next;
      size_t to = next[row + first];
      BufferEnd end = BufferEnd::kMatchEnds;
      for (;;) {
        if (to >= firstStopRow) [[unlikely]] {
          if (to == kEndOfBufferTarget) {
            const int pos = static_cast<int>(p - base);
            if (pos < s.heldCount) {
              // A NUL of the input is a stray character; when it cannot
              // continue the match it is left for the next one.
              to = next[row + nulClass];
            } else if (pos > s.heldCount + 1) {
              return internalError(StatusKind::kEndOfBufferMissed);
            } else {
              // Copies, so that start and the position stay in registers.
              int failure = 0;
              int from = start;
              int at = pos;
              end = Refill(s, from, at, failure);
              acceptEnd -= start - from;
              start = from;
              p = base + at;
              if (end == BufferEnd::kGoOn) {
                to = next[row + byteClass[*p]];
                continue;
              }
              if (end == BufferEnd::kFailed) {
                delivery.Failed(s.failure);
                return failure;
              }
              break;
            }
          }
          if (to >= firstStopRow) {
            if (to != jamRow) {
              ++p;
              acceptEnd = p;
              acceptRow = to;
            }
            break;
          }
        }
        ++p;
        const bool accepts = to >= firstAcceptRow;
        acceptEnd = accepts ? p : acceptEnd;
        acceptRow = accepts ? to : acceptRow;
        if (to == row) {
          // A state that keeps itself: the bytes that keep it by its table,
          // so that each step need not wait for the load of the step before.
          const uint8_t* const stay = stayAt[to >> rowShift];
          if (Delivery::kSkipLongRuns && stay[kLeavingCount] != 0) {
            // Few bytes leave: past the first 16, 16 at a time up to the end
            // marks after the held bytes.
            const unsigned char* const shortEnd = p + 16;
            while (stay[*p] && p != shortEnd) ++p;
            if (p == shortEnd) p = SkipStaying(p, base + s.heldCount + 2, stay + kLeavingCount + 1);
          }
          while (stay[*p]) ++p;
          acceptEnd = accepts ? p : acceptEnd;
        }
        row = to;
#ifdef __GNUC__
        // Keeps the rows in a register through the loop (else they are
        // read back from the stack at every step).
        asm("" : "+r"(rowsAt));
#endif
        to = rowsAt[row + byteClass[*p]];
      }

      if (end == BufferEnd::kInputEnds) [[unlikely]] {
        const int result = delivery.EndOfInput(chars, s.startCondition);
        if (result != kContinue) return result;
        start = delivery.Resume(chars, s.scanPos);
        break;
      }
      if (acceptRow == jamRow) [[unlikely]] {
        return internalError(StatusKind::kNoActionFound);
      }

      // The rule: the lowest of the state that ends the longest accepted
      // prefix. Rejection: an item whose first word is a keyword of the list
      // is no aliased item; the next rule of this state is tried, then shorter
      // prefixes, over the states of the match found again. The action never
      // sees the rejected text.
      int pos = static_cast<int>(acceptEnd - base);
      Rule rule = static_cast<Rule>(lowestRule[acceptRow >> rowShift]);
      if (rule == Rule::kAliasedItem && IsRejectedAliasedItem(chars + start, pos - start))
          [[unlikely]] {
        // Over the automaton's own rows, which tell their states.
        uint16_t* sp = stack;
        unsigned r = dfa.Row(dfa.startState[condition]);
        *sp = static_cast<uint16_t>(r);
        for (int i = start; i < pos; ++i) {
          const unsigned cls = classAt(i);
          r = dfa.next[r + (cls == kEndOfBufferClass ? nulClass : cls)];
          *++sp = static_cast<uint16_t>(r);
        }
        int state = *sp >> rowShift;
        int cursor = acceptBegin[state];
        do {
          ++cursor;
          while (cursor >= acceptBegin[state + 1]) {
            if (sp == stack) [[unlikely]] {
              return internalError(StatusKind::kNoActionFound);
            }
            --sp;
            --pos;
            state = *sp >> rowShift;
            cursor = acceptBegin[state];
          }
          rule = static_cast<Rule>(acceptList[cursor]);
        } while (rule == Rule::kAliasedItem && IsRejectedAliasedItem(chars + start, pos - start));
      }
      if (Contains(silentRules, rule)) {
        // No action to see the text: the next match starts right here, and
        // the buffer is left as it is (no NUL after the token).
        start = pos;
        continue;
      }
      bool steered = false;
      const int result = delivery.Hand(rule, chars, start, pos, condition, steered);
      if (result != kContinue) return result;
      if (steered) break;
    }
  }
}

// Whether the loop runs over the moved rows.
bool Moved() { return movedRows && LoopRowsFor(ScannerAutomaton(), true).moved; }

#ifdef VORN_WIDE_FILTER
// The matching loop built for AVX2 as a whole, the filter inlined.
__attribute__((target("avx2"), flatten)) int ScanWide(ToActions& delivery, RuleSet silentRules,
                                                      RuleSet joinedRules) {
  return Scan<ToActions, true, true>(delivery, silentRules, joinedRules);
}
#endif

}  // namespace

int RunScanner(const Action& action, RuleSet silentRules, RuleSet joinedRules) {
  ToActions delivery{action, scanner};
#ifdef VORN_WIDE_FILTER
  // The wide build for a run that starts where the filter serves (the
  // classification pass); the others keep the loop built for them.
  if (wideFilter && HasWideFilter() && Moved() &&
      OneCharTablesFor(ScannerAutomaton(), silentRules, joinedRules)
          .block[scanner.startCondition]
          .enabled) {
    return ScanWide(delivery, silentRules, joinedRules);
  }
#endif
  return Moved() ? Scan<ToActions, true>(delivery, silentRules, joinedRules)
                 : Scan<ToActions, false>(delivery, silentRules, joinedRules);
}

int RecordMatches(MatchRecorder& recorder, RuleSet silentRules, RuleSet joinedRules) {
  ToRecorder delivery{recorder};
  return Moved() ? Scan<ToRecorder, true>(delivery, silentRules, joinedRules)
                 : Scan<ToRecorder, false>(delivery, silentRules, joinedRules);
}

int RunScanner(const Action& action) { return RunScanner(action, 0, 0); }

SkipProbe ProbeSkip(int condition, RuleSet silentRules, RuleSet joinedRules, unsigned char b,
                    unsigned char c, unsigned char d) {
  const Automaton& dfa = ScannerAutomaton();
  const OneCharTables& tables = OneCharTablesFor(dfa, silentRules, joinedRules);
  const BlockFilter& filter = tables.block[condition];
  SkipProbe probe;
  probe.tablesPassOver = PassesOver(tables, dfa, condition, b, c);
  probe.filter = filter.enabled;
  probe.runs = filter.run != nullptr && filter.run[b] && filter.run[c];
  if (!filter.enabled) return probe;
  // At a lane that depends on the bytes, among bytes that do not matter.
  std::array<unsigned char, 34> bytes;
  auto place = [&](unsigned lane) {
    bytes.fill('x');
    bytes[lane] = b;
    bytes[lane + 1] = c;
    bytes[lane + 2] = d;
  };
  const unsigned lane = (b ^ c ^ d) % 32;
  place(lane % 16);
  probe.flagged = (FlagBlock(filter, bytes.data()) >> (lane % 16)) & 1;
  probe.flaggedWide = probe.flagged;
#ifdef VORN_WIDE_FILTER
  if (HasWideFilter()) {
    place(lane);
    probe.flaggedWide = (FlagWideBlock(WideTablesOf(filter), bytes.data()) >> lane) & 1;
  }
#endif
  return probe;
}

}  // namespace scan

}  // namespace vorn
