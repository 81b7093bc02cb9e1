// Compiles the rule table (rules.h) into the scanner's deterministic
// automaton: each pattern is parsed into a nondeterministic automaton, the
// bytes are split into the character classes that the patterns tell apart,
// the subset construction gives one deterministic state per set of pattern
// positions, and equivalent states are merged.
//
// The result is a dense next-state table over character classes, one row of
// 2^rowShift entries per state. An entry holds the row offset of the target
// state (its number shifted left by rowShift), so the matching loop steps
// from row to row with one load and one add per character. Class 0 is the
// end-of-buffer class: byte 0 maps to it, and every state leads on it to
// kEndOfBufferTarget, so the matching loop sees the buffer's end marks without
// a test of its own; a NUL byte that belongs to the input is then taken on
// nulClass, the class of the stray characters.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

#include "engine/rules.h"

namespace vorn {

inline constexpr uint16_t kEndOfBufferTarget = 0xFFFF;
inline constexpr int kEndOfBufferClass = 0;

struct Automaton {
  int classCount = 0;  // the end-of-buffer class included
  int rowShift = 0;    // 2^rowShift >= classCount entries per row
  int stateCount = 0;
  // States below firstAcceptState can go on and accept nothing; those from
  // firstAcceptState to firstStopState can go on and accept. States numbered
  // firstStopState and above have no transition that leads anywhere: a match
  // stops once it reaches one. All of them accept but the jam state.
  int firstAcceptState = 0;
  int firstStopState = 0;
  uint16_t jamState = 0;   // accepts nothing, leads nowhere
  uint8_t nulClass = 0;    // class of a NUL byte read from the input
  std::array<uint8_t, 256> byteClass{};
  std::array<uint16_t, kStartConditionCount> startState{};
  std::vector<uint16_t> next;         // rows of target row offsets
  std::vector<uint16_t> acceptBegin;  // stateCount + 1 entries
  std::vector<uint8_t> acceptList;    // per state its rules, ascending

  uint16_t Row(int state) const { return static_cast<uint16_t>(state << rowShift); }
  int StateOfRow(uint16_t row) const { return row >> rowShift; }
  // The state reached from state on class cls, or kEndOfBufferTarget.
  int Next(int state, int cls) const {
    uint16_t to = next[Row(state) + cls];
    return to == kEndOfBufferTarget ? to : StateOfRow(to);
  }
};

// Raised for a pattern the notation cannot parse or a macro that is not known.
class PatternError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

Automaton CompileRules(std::span<const ScanRule> rules,
                       std::span<const PatternMacro> macros);

// The automaton of ScanRules(), compiled at build time (generator/): the
// tables that CompileRules gives for the rule table. Shared by every thread;
// it never changes.
const Automaton& ScannerAutomaton();

}  // namespace vorn
