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

// The automaton met a NUL byte at pos: the end mark, or a NUL of the input.
// row is the current state's row; the stack holds rows too.
BufferEnd EndOfBuffer(ScannerState& s, const Automaton& dfa, int& start,
                      int& pos, uint16_t*& sp, int& row, int& failure) {
  if (pos < s.heldCount) {
    // A NUL of the input is a stray character; when it cannot continue the
    // match it is left for the next one.
    uint16_t to = dfa.next[row + dfa.nulClass];
    if (to == dfa.Row(dfa.jamState)) return BufferEnd::kMatchEnds;
    *++sp = to;
    ++pos;
    row = to;
    return to >= dfa.Row(dfa.firstStopState) ? BufferEnd::kMatchEnds
                                             : BufferEnd::kGoOn;
  }
  if (pos > s.heldCount + 1) {
    failure = Fail(s, kScannerInternalError, StatusKind::kEndOfBufferMissed);
    return BufferEnd::kFailed;
  }
  return Refill(s, start, pos, failure);
}

// One-character matches of silent and joined rules, per start condition:
// entry (c, d) holds the rule when c leads from the start state to a state
// whose lowest rule is silent or joined and that cannot go on with d, so c
// alone is the match; kSilentMark is added for a silent rule. A run of
// silent ones is passed over in a short loop; a run of one joined rule is
// one call. Only the end-of-buffer class leads to no state at all, so the
// end marks and NUL bytes always take the full path.
constexpr uint8_t kSilentMark = 0x80;
constexpr unsigned kMaxOneCharClasses = 64;

struct OneCharTables {
  RuleSet silentRules = 0;
  RuleSet joinedRules = 0;
  bool built = false;
  std::array<std::array<uint8_t, kMaxOneCharClasses * kMaxOneCharClasses>,
             kStartConditionCount> entries{};
  std::array<bool, kStartConditionCount> any{};  // any entry marked
};

// The tables depend only on the automaton, which never changes, and on the
// two rule sets: they are built at the first run with those sets and kept,
// so a run of a short text does not pay for them again.
const OneCharTables& OneCharTablesFor(const Automaton& dfa, RuleSet silentRules,
                                      RuleSet joinedRules) {
  static constinit const OneCharTables kNone;
  const RuleSet shortRules = silentRules | joinedRules;
  const unsigned classCount = 1u << dfa.rowShift;
  if (shortRules == 0 || classCount > kMaxOneCharClasses) return kNone;
  thread_local OneCharTables tables;
  if (tables.built && tables.silentRules == silentRules && tables.joinedRules == joinedRules) {
    return tables;
  }
  tables.silentRules = silentRules;
  tables.joinedRules = joinedRules;
  tables.built = true;
  tables.any.fill(false);
  const unsigned firstStopRow = dfa.Row(dfa.firstStopState);
  const unsigned jamRow = dfa.Row(dfa.jamState);
  for (int condition = 0; condition < kStartConditionCount; ++condition) {
    std::array<uint8_t, kMaxOneCharClasses * kMaxOneCharClasses>& entries =
        tables.entries[condition];
    entries.fill(0);
    const unsigned startRow = dfa.Row(dfa.startState[condition]);
    for (unsigned c = 1; c < static_cast<unsigned>(dfa.classCount); ++c) {
      unsigned x = dfa.next[startRow + c];
      if (x == jamRow || x == kEndOfBufferTarget) continue;
      int xs = static_cast<int>(x >> dfa.rowShift);
      if (dfa.acceptBegin[xs] == dfa.acceptBegin[xs + 1]) continue;
      int rule = dfa.acceptList[dfa.acceptBegin[xs]];
      if (!((shortRules >> rule) & 1)) continue;
      uint8_t mark = static_cast<uint8_t>(rule | ((silentRules >> rule) & 1 ? kSilentMark : 0));
      for (unsigned d = 0; d < static_cast<unsigned>(dfa.classCount); ++d) {
        if (x >= firstStopRow || dfa.next[x + d] == jamRow) {
          entries[c * classCount + d] = mark;
          tables.any[condition] = true;
        }
      }
    }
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

void RestartScanner(ScanInput* input) {
  Flush(scanner);
  scanInput = input;
}

int RunScanner(const Action& action, RuleSet silentRules, RuleSet joinedRules) {
  const Automaton& dfa = ScannerAutomaton();
  ScannerState& s = scanner;
  if (!s.chars && !CreateBuffer(s)) {
    action.Failed(StatusKind::kOutOfMemory);
    return kScannerInternalError;
  }
  // The tables in locals, so that the loop keeps them in registers.
  const uint16_t* const next = dfa.next.data();
  const uint8_t* const byteClass = dfa.byteClass.data();
  const uint16_t* const acceptBegin = dfa.acceptBegin.data();
  const uint8_t* const acceptList = dfa.acceptList.data();
  const int rowShift = dfa.rowShift;
  const unsigned firstStopRow = dfa.Row(dfa.firstStopState);
  const unsigned jamRow = dfa.Row(dfa.jamState);
  char* const chars = s.chars.get();
  uint16_t* const stack = s.stateStack.get();

  const OneCharTables& oneChar = OneCharTablesFor(dfa, silentRules, joinedRules);
  const unsigned classCount = 1u << rowShift;
  std::array<unsigned, kStartConditionCount> startRow;
  for (int c = 0; c < kStartConditionCount; ++c) startRow[c] = dfa.Row(dfa.startState[c]);
  auto classAt = [&](int i) -> unsigned {
    return byteClass[static_cast<unsigned char>(chars[i])];
  };
  int start = s.scanPos;
  // The match from start to end goes to its action: NUL-terminated, with the
  // character under the NUL held.
  auto setUpToken = [&](int end) {
    tokenText = chars + start;
    tokenLength = end - start;
    s.heldChar = chars[end];
    chars[end] = '\0';
    s.scanPos = end;
  };
  // The next match starts where the action left the scan: it may have
  // restarted the scanner or rewritten the text.
  auto resume = [&] {
    start = s.scanPos;
    chars[start] = s.heldChar;
  };

  resume();
  for (;;) {
    unsigned row = startRow[s.startCondition];
    if (oneChar.any[s.startCondition]) {
      // Each step's second class is the next step's first.
      const uint8_t* table = oneChar.entries[s.startCondition].data();
      unsigned after = classAt(start + 1);
      uint8_t mark = table[classAt(start) * classCount + after];
      while (mark & kSilentMark) {
        ++start;
        unsigned here = after;
        after = classAt(start + 1);
        mark = table[here * classCount + after];
      }
      if (mark != 0) {
        // A run of one-character matches of one joined rule, as one match.
        int end = start + 1;
        for (;;) {
          unsigned here = after;
          after = classAt(end + 1);
          if (table[here * classCount + after] != mark) break;
          ++end;
        }
        setUpToken(end);
        int result = action(static_cast<Rule>(mark));
        if (result != kContinue) return result;
        resume();
        continue;
      }
    }
    int pos = start;
    uint16_t* sp = stack;
    *sp = static_cast<uint16_t>(row);

    // Consume characters up to the first state that leads nowhere. The end
    // marks (and NUL bytes of the input) lead to kEndOfBufferTarget. The jam
    // state is not pushed: it accepts nothing, so the fallback would only
    // pop it again.
    BufferEnd end = BufferEnd::kMatchEnds;
    for (;;) {
      unsigned to = next[row + byteClass[static_cast<unsigned char>(chars[pos])]];
      if (to >= firstStopRow) [[unlikely]] {
        if (to == jamRow) break;
        if (to != kEndOfBufferTarget) {
          *++sp = static_cast<uint16_t>(to);
          ++pos;
          break;
        }
        int failure = 0;
        int r = static_cast<int>(row);
        end = EndOfBuffer(s, dfa, start, pos, sp, r, failure);
        row = static_cast<unsigned>(r);
        if (end == BufferEnd::kGoOn) continue;
        if (end == BufferEnd::kFailed) {
          action.Failed(s.failure);
          return failure;
        }
        break;
      }
      *++sp = static_cast<uint16_t>(to);
      ++pos;
      if (to == row) {
        // A state that keeps itself (inside a name, blanks, a string or a
        // comment): test the following characters against this one row, so
        // that each step need not wait for the load of the step before.
        const uint16_t* self = next + row;
        while (self[byteClass[static_cast<unsigned char>(chars[pos])]] == to) {
          *++sp = static_cast<uint16_t>(to);
          ++pos;
        }
      }
      row = to;
    }

    if (end == BufferEnd::kInputEnds) [[unlikely]] {
      tokenText = chars;
      tokenLength = 0;
      int result = action(EndOfInput(s.startCondition));
      if (result != kContinue) return result;
      resume();
      continue;
    }

    // Find the rule: the longest accepted prefix, within it the lowest rule
    // number. A rejection resumes here with the next rule of the same state,
    // then with shorter prefixes.
    int state = *sp >> rowShift;
    int cursor = acceptBegin[state];
    for (;;) {
      while (cursor >= acceptBegin[state + 1]) {
        if (sp == stack) [[unlikely]] {
          action.Failed(StatusKind::kNoActionFound);
          return Fail(s, kScannerInternalError, StatusKind::kNoActionFound);
        }
        --sp;
        --pos;
        state = *sp >> rowShift;
        cursor = acceptBegin[state];
      }
      const Rule rule = static_cast<Rule>(acceptList[cursor]);
      if (Contains(silentRules, rule)) {
        // No action to see the text: the next match starts right here, and
        // the buffer is left as it is (no NUL after the token).
        start = pos;
        break;
      }
      // Rejection: an item whose first word is a keyword of the list is no
      // aliased item. The next rule of this state is tried, then shorter
      // prefixes; the action never sees the rejected text.
      if (rule == Rule::kAliasedItem && IsRejectedAliasedItem(chars + start, pos - start)) {
        ++cursor;
        continue;
      }
      setUpToken(pos);
      int result = action(rule);
      if (result != kContinue) return result;
      resume();
      break;
    }
  }
}

int RunScanner(const Action& action) { return RunScanner(action, 0, 0); }

}  // namespace scan

}  // namespace vorn
