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
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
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

// What the first one or two characters of a match decide, per start
// condition, so that most matches need not run the automaton:
//
// - firstByte[b]: kSkipByte when a match that starts with the byte b is
//   silent and every byte it may go on with starts a match of the same kind
//   (a stray character or a run of blanks in the classification pass), so
//   such bytes are passed over one by one; or the rule of the one-character
//   match that b always is (a comma, a parenthesis), which needs neither the
//   automaton nor the search for the rule; or 0.
// - pairs (c, d): the rule when c leads from the start state to a state
//   whose lowest rule is silent or joined and that cannot go on with d, so c
//   alone is the match; kSilentMark is added for a silent rule. A run of
//   silent ones is passed over in a short loop; a run of one joined rule is
//   one call.
// Byte 0 is never decided here: it is an end mark or a NUL of the input,
// which only the full path tells apart.
constexpr uint8_t kSilentMark = 0x80;
constexpr uint8_t kSkipByte = 0xFF;
constexpr unsigned kMaxOneCharClasses = 64;

struct OneCharTables {
  RuleSet silentRules = 0;
  RuleSet joinedRules = 0;
  bool built = false;
  std::array<std::array<uint8_t, 256>, kStartConditionCount> firstByte{};
  std::array<std::array<uint8_t, kMaxOneCharClasses * kMaxOneCharClasses>,
             kStartConditionCount> pairs{};
  // Any kSkipByte entry in firstByte or any pair entry marked.
  std::array<bool, kStartConditionCount> anyShortcut{};
};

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
    firstByte.fill(0);
    pairs.fill(0);
    const unsigned startRow = dfa.Row(dfa.startState[condition]);
    // Per class: kSkipByte, a one-character rule, or 0.
    std::array<uint8_t, kMaxOneCharClasses * 4> byClass{};
    for (unsigned c = 1; c < classes; ++c) {
      const unsigned x = dfa.next[startRow + c];
      if (x == jamRow || x == kEndOfBufferTarget) continue;
      const int rule = lowestRule(x);
      if (rule == 0) continue;
      if ((silentRules >> rule) & 1) {
        bool sameKind = true;
        // Class 0 is the end mark, which the full path sees.
        for (unsigned d = 1; d < classes && sameKind; ++d) {
          const unsigned y = x >= firstStopRow ? jamRow : dfa.next[x + d];
          sameKind = y == jamRow || (y == x && dfa.next[startRow + d] == x);
        }
        if (sameKind) byClass[c] = kSkipByte;
      } else if (x >= firstStopRow && !((joinedRules >> rule) & 1)) {
        byClass[c] = static_cast<uint8_t>(rule);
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
  }
  return tables;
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

// Where the loop below hands its matches: to the actions, each match
// NUL-terminated in the buffer while its action runs, or to a recorder.
// Take returns kContinue or the run's result; Resume gives where the next
// match starts.
struct ToActions {
  // Runs to the actions include the classification pass, whose comments
  // and strings are long: their runs are passed over 16 bytes at a time.
  // The recorder (SQL matching) gains nothing from it and keeps the short loop.
  static constexpr bool kSkipLongRuns = true;
  const Action& action;
  ScannerState& s;

  int Take(Rule rule, char* chars, int start, int end) {
    tokenText = chars + start;
    tokenLength = end - start;
    s.heldChar = chars[end];
    chars[end] = '\0';
    s.scanPos = end;
    return action(rule);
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
    return action(vorn::EndOfInput(condition));
  }
  void Failed(StatusKind why) { action.Failed(why); }
};

struct ToRecorder {
  static constexpr bool kSkipLongRuns = false;
  MatchRecorder& r;

  int Take(Rule rule, char*, int start, int end) {
    const uint32_t length = static_cast<uint32_t>(end - start);
    *r.next++ = static_cast<uint32_t>(RuleNumber(rule)) << MatchRecorder::kLengthBits | length;
    r.covered += length;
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

template <typename Delivery>
int Scan(Delivery& delivery, RuleSet silentRules, RuleSet joinedRules) {
  const Automaton& dfa = ScannerAutomaton();
  ScannerState& s = scanner;
  if (!s.chars && !CreateBuffer(s)) {
    delivery.Failed(StatusKind::kOutOfMemory);
    return kScannerInternalError;
  }
  // The tables in locals, so that the loop keeps them in registers.
  const uint16_t* const next = dfa.next.data();
  const uint8_t* const byteClass = dfa.byteClass.data();
  const uint16_t* const acceptBegin = dfa.acceptBegin.data();
  const uint8_t* const acceptList = dfa.acceptList.data();
  const int rowShift = dfa.rowShift;
  const unsigned firstAcceptRow = dfa.Row(dfa.firstAcceptState);
  const unsigned firstStopRow = dfa.Row(dfa.firstStopState);
  const unsigned jamRow = dfa.Row(dfa.jamState);
  const unsigned nulClass = dfa.nulClass;
  char* const chars = s.chars.get();
  uint16_t* const stack = s.stateStack.get();

  const OneCharTables& oneChar = OneCharTablesFor(dfa, silentRules, joinedRules);
  const StayTables& stays = StayTablesFor(dfa);
  const uint8_t* const stayFlags = stays.flags.data();
  const int32_t* const stayStart = stays.start.data();
  const unsigned classCount = 1u << rowShift;
  std::array<unsigned, kStartConditionCount> startRow;
  for (int c = 0; c < kStartConditionCount; ++c) startRow[c] = dfa.Row(dfa.startState[c]);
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
    const int condition = s.startCondition;
    const unsigned row0 = startRow[condition];
    if (oneChar.anyShortcut[condition]) {
      const uint8_t* const skip = oneChar.firstByte[condition].data();
      const uint8_t* const table = oneChar.pairs[condition].data();
      uint8_t mark;
      for (;;) {
        while (skip[static_cast<unsigned char>(chars[start])] == kSkipByte) ++start;
        mark = table[classAt(start) * classCount + classAt(start + 1)];
        if (!(mark & kSilentMark)) break;
        ++start;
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
        const int result = delivery.Take(static_cast<Rule>(mark), chars, start, end);
        if (result != kContinue) return result;
        start = delivery.Resume(chars, end);
        continue;
      }
    }
    if (const uint8_t rule = oneChar.firstByte[condition][static_cast<unsigned char>(chars[start])];
        rule != 0 && rule != kSkipByte) {
      const int result = delivery.Take(static_cast<Rule>(rule), chars, start, start + 1);
      if (result != kContinue) return result;
      start = delivery.Resume(chars, start + 1);
      continue;
    }

    // Consume characters up to the first state that leads nowhere, keeping
    // only where the longest accepted prefix ends and its state: the states
    // on the way are needed only when a match is rejected, and are then
    // found again. The end marks (and NUL bytes of the input) lead to
    // kEndOfBufferTarget.
    unsigned row = row0;
    int pos = start;
    int acceptEnd = start;
    unsigned acceptRow = jamRow;
    BufferEnd end = BufferEnd::kMatchEnds;
    for (;;) {
      unsigned to = next[row + byteClass[static_cast<unsigned char>(chars[pos])]];
      if (to >= firstStopRow) [[unlikely]] {
        if (to == kEndOfBufferTarget) {
          if (pos < s.heldCount) {
            // A NUL of the input is a stray character; when it cannot
            // continue the match it is left for the next one.
            to = next[row + nulClass];
          } else if (pos > s.heldCount + 1) {
            return internalError(StatusKind::kEndOfBufferMissed);
          } else {
            int failure = 0;
            const int before = start;
            end = Refill(s, start, pos, failure);
            acceptEnd -= before - start;
            if (end == BufferEnd::kGoOn) continue;
            if (end == BufferEnd::kFailed) {
              delivery.Failed(s.failure);
              return failure;
            }
            break;
          }
        }
        if (to >= firstStopRow) {
          if (to != jamRow) {
            ++pos;
            acceptEnd = pos;
            acceptRow = to;
          }
          break;
        }
      }
      ++pos;
      const bool accepts = to >= firstAcceptRow;
      acceptEnd = accepts ? pos : acceptEnd;
      acceptRow = accepts ? to : acceptRow;
      if (to == row) {
        // A state that keeps itself: the bytes that keep it by its table,
        // so that each step need not wait for the load of the step before.
        const uint8_t* const stay = stayFlags + stayStart[to >> rowShift];
        const unsigned char* const base = reinterpret_cast<const unsigned char*>(chars);
        const unsigned char* p = base + pos;
        if (Delivery::kSkipLongRuns && stay[kLeavingCount] != 0) {
          // Few bytes leave: past the first 16, 16 at a time up to the end
          // marks after the held bytes.
          const unsigned char* const shortEnd = p + 16;
          while (stay[*p] && p != shortEnd) ++p;
          if (p == shortEnd) p = SkipStaying(p, base + s.heldCount + 2, stay + kLeavingCount + 1);
        }
        while (stay[*p]) ++p;
        pos = static_cast<int>(p - reinterpret_cast<const unsigned char*>(chars));
        acceptEnd = accepts ? pos : acceptEnd;
      }
      row = to;
    }

    if (end == BufferEnd::kInputEnds) [[unlikely]] {
      const int result = delivery.EndOfInput(chars, s.startCondition);
      if (result != kContinue) return result;
      start = delivery.Resume(chars, s.scanPos);
      continue;
    }
    if (acceptRow == jamRow) [[unlikely]] {
      return internalError(StatusKind::kNoActionFound);
    }

    // The rule: the lowest of the state that ends the longest accepted
    // prefix. Rejection: an item whose first word is a keyword of the list
    // is no aliased item; the next rule of this state is tried, then shorter
    // prefixes, over the states of the match found again. The action never
    // sees the rejected text.
    pos = acceptEnd;
    Rule rule = static_cast<Rule>(acceptList[acceptBegin[acceptRow >> rowShift]]);
    if (rule == Rule::kAliasedItem && IsRejectedAliasedItem(chars + start, pos - start))
        [[unlikely]] {
      uint16_t* sp = stack;
      unsigned r = row0;
      *sp = static_cast<uint16_t>(r);
      for (int i = start; i < pos; ++i) {
        const unsigned cls = classAt(i);
        r = next[r + (cls == kEndOfBufferClass ? nulClass : cls)];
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
    const int result = delivery.Take(rule, chars, start, pos);
    if (result != kContinue) return result;
    start = delivery.Resume(chars, pos);
  }
}

}  // namespace

int RunScanner(const Action& action, RuleSet silentRules, RuleSet joinedRules) {
  ToActions delivery{action, scanner};
  return Scan(delivery, silentRules, joinedRules);
}

int RecordMatches(MatchRecorder& recorder, RuleSet silentRules, RuleSet joinedRules) {
  ToRecorder delivery{recorder};
  return Scan(delivery, silentRules, joinedRules);
}

int RunScanner(const Action& action) { return RunScanner(action, 0, 0); }

}  // namespace scan

}  // namespace vorn
