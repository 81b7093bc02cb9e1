// The scanner machinery: one input buffer of 16,384 + 2 bytes filled by block
// reads of at most 8,192 bytes, a table-driven automaton built from the rule
// table (rules.h) by our own compiler, longest match then lowest rule number,
// and rejection of a match of rule 23 (by the scanner, before its action),
// which resumes with the next accepted rule of the same state and then with
// shorter prefixes.
//
// All scanner state is thread_local: one scanner per thread.
#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/engine.h"
#include "engine/rules.h"

namespace vorn {

// What a run's scanner reads: the input as a text-mode stream of the platform
// that the layout was designed on would deliver it. With translateCrLf, CR
// LF is read as LF (a lone CR stays); the first skip bytes (a byte-order
// mark) are passed over at the start and after every Rewind.
class TextInput final : public ScanInput {
 public:
  TextInput(ScanInput& raw, bool translateCrLf, size_t skip = 0);
  size_t Read(char* dst, size_t max) override;
  bool Failed() const override;
  void Rewind() override;
  int64_t SizeHint() const override;

 private:
  void Skip();

  ScanInput& raw_;
  bool translateCrLf_;
  size_t skip_;
  int pending_ = -1;  // a byte read ahead after a CR that ends a block
};

// Block reads from a C stream.
class FileInput final : public ScanInput {
 public:
  explicit FileInput(FILE* file) : file_(file) {}
  size_t Read(char* dst, size_t max) override;
  bool Failed() const override;
  void Rewind() override;
  int64_t SizeHint() const override;

 private:
  FILE* file_;
};

namespace scan {

// What an action returns to go on with the next match; any other value ends
// RunScanner with it.
inline constexpr int kContinue = INT_MIN;

// The matched text while an action runs. The byte after it is NUL; the text
// itself may hold NUL bytes, so actions go by tokenLength. An action may
// rewrite the text in place and shorten it (tokenLength too).
extern constinit thread_local char* tokenText;
extern constinit thread_local int tokenLength;

// The input that the next refill reads from.
extern constinit thread_local ScanInput* scanInput;

void SetStartCondition(int condition);
int CurrentStartCondition();

// While an action runs: where its match starts in the input, counted from
// the scanner's restart.
int64_t TokenPosition();

// Flushes the buffer and binds it to input; whatever text was held is discarded.
void RestartScanner(ScanInput* input);

// The action callback: called for every match with its rule, and at the end
// of the input with EndOfInput(condition). A plain function and the context
// it was given (one indirect call per match, nothing allocated). failed, when
// set, hears why the scanner cannot go on, before RunScanner returns.
// plainRules: rules whose action reads only the token (never the byte after
// it), and neither restarts the scanner nor changes the start condition.
// Their text is not followed by a NUL, which spares the scanner a store and
// a restore per match.
struct Action {
  int (*function)(void* context, Rule rule);
  void* context = nullptr;
  void (*failed)(void* context, StatusKind why) = nullptr;
  RuleSet plainRules = 0;
  // When set: 256 functions, byRule[r](context) doing what
  // function(context, r) does, for the scanner to call in its place (one
  // indirect call per match where there would be two).
  int (*const* byRule)(void* context) = nullptr;
  int operator()(Rule rule) const { return function(context, rule); }
  void Failed(StatusKind why) const {
    if (failed) failed(context, why);
  }
};

// An Action that calls callable(rule); callable must outlive the run.
template <typename Callable>
Action ActionOf(Callable& callable) {
  return {[](void* context, Rule rule) -> int { return (*static_cast<Callable*>(context))(rule); },
          &callable};
}

// Runs the matching loop over scanInput from the current start condition and
// calls action for every match and end of input, until an action returns a
// value other than kContinue, which RunScanner returns. A match of rule 23
// whose first word is on the rejection list never reaches the action: the
// scanner rejects it and goes on with the next rule of the same state, then
// with shorter prefixes.
// A match over the buffer's limit returns kScannerOverflow, a failed read
// kScannerReadFailed (each after action.Failed with its kind); the buffer is
// flushed so that the next run starts clean.
int RunScanner(const Action& action);

// The same, with two sets of rules whose matches of one character need not
// each be seen by the action: silentRules, whose action does nothing and
// returns kContinue, are passed over without a call (which spares a call on
// nearly every character of a classification pass); joinedRules, whose
// action on a text has the effect of its actions on the text's characters in
// turn, get a run of such matches of one rule as one match.
int RunScanner(const Action& action, RuleSet silentRules, RuleSet joinedRules);

// Matches recorded instead of acted on: per match rule << kLengthBits |
// length, in input order, into [next, end). When the array is full or the
// matches recorded since the last flush cover limit bytes, flush is called
// (it empties or replaces the array and resets covered) and its result other
// than kContinue ends the run. Only for runs in which no action would steer
// the scanner: the matches are those of RunScanner without actions.
struct MatchRecorder {
  static constexpr int kLengthBits = 24;
  uint32_t* next = nullptr;
  uint32_t* end = nullptr;
  size_t covered = 0;
  size_t limit = SIZE_MAX;
  int (*flush)(MatchRecorder&) = nullptr;
  bool endOfInput = false;  // set when the input ended; the result is then 0
  StatusKind failure = StatusKind::kNoActionFound;  // why the matching failed
};
int RecordMatches(MatchRecorder& recorder, RuleSet silentRules, RuleSet joinedRules);

// Like RunScanner, for a pass in which no action changes the start condition
// or restarts the scanner, so that the matches depend on the input alone
// (pure SQL after the classification pass), and in which no rule of
// silentRules can match, so that every byte read belongs to a match: over an
// input of at least pipelineMinBytes a reader thread cuts the input into
// segments of pipelineSegmentBytes, matching threads (pipelineMatchingThreads,
// 0 for one fewer than the processors it may run on, at most 3; for
// LookInParallel as many as those processors, at most 7) record their matches, and
// the actions run on the calling thread as the segments come, the same
// matches in the same order, each NUL-terminated and open to rewriting as in
// RunScanner. A failure of the matching reaches action.Failed and the result
// after the actions of the matches before it. Smaller inputs, a process that
// may run on one processor only (unless pipelineMatchingThreads is set), or
// no thread to be had, run as RunScanner does.
int RunScannerPipelined(const Action& action, RuleSet silentRules, RuleSet joinedRules);
extern constinit thread_local int64_t pipelineMinBytes;
extern constinit thread_local size_t pipelineSegmentBytes;
extern constinit thread_local int pipelineMatchingThreads;

// For a pass whose actions only look (they neither steer the scanner nor
// write anything): the rules that its matches over input from condition
// would have, found by the segments and threads of RunScannerPipelined.
// transparentRules are those whose matches may be cut anywhere without
// changing what follows (one character, or a run of a byte set that starts
// no other rule); only the other matches are recorded. The look stops early,
// with matched holding such a rule, once a match of stopRules is known to be
// one of the pass's. Returns false, with nothing told, for an input under
// pipelineMinBytes, on one processor, when no thread is to be had, or when
// a scan failed (the caller then runs the pass itself). An input it has
// read from is left rewound.
bool LookInParallel(ScanInput& input, int condition, RuleSet transparentRules, RuleSet stopRules,
                    RuleSet& matched);

// Whether the classification pass may test 32 positions at a time where the
// processor can (else 16); the matches are the same either way.
extern constinit thread_local bool wideFilter;

// Whether the matching loop may run over its own copy of the automaton's
// rows, moved so that their kinds are told by constants (else it runs over
// the automaton's rows); the matches are the same either way.
extern constinit thread_local bool movedRows;

// For tests: how a run in condition with these rule sets treats a position
// of the byte b followed by c and d before the automaton sees it: whether
// the one-character tables pass over it (they read b and c), whether the
// condition has a filter of 16 positions at a time, and whether that filter
// stops there (always so without one), and its form of 32 positions at a
// time where the processor has one (else the same as flagged); and whether
// at a stop there a run of such bytes (blanks) that ends in the buffer is
// passed over as one silent match without the automaton.
struct SkipProbe {
  bool tablesPassOver = false;
  bool filter = false;
  bool flagged = true;
  bool flaggedWide = true;
  bool runs = false;
};
SkipProbe ProbeSkip(int condition, RuleSet silentRules, RuleSet joinedRules, unsigned char b,
                    unsigned char c, unsigned char d);

}  // namespace scan

// Runs the scanner in SQL straight over input (no classification, no layout)
// and writes one line per accepted token to out: rule number, a tab, the text
// with \\ \n \r \t escaped and other bytes outside 0x20-0x7E as \xHH.
// Returns 0, or a scanner failure result after ShowStatus with its text.
int DumpTokens(ScanInput& input, FILE* out);

}  // namespace vorn
