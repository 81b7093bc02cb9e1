// The primitives through which the rule actions write the formatted text of
// a run. Every character of the output passes through EmitText, EmitBlank or
// EmitNewLine, which keep the run's engineState true.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>

#include "engine/engine_state.h"
#include "engine/output_sink.h"

namespace vorn {

// White space: blank, tab, line feed, carriage return, vertical tab, form feed.
inline bool IsWhiteSpace(char c) {
  constexpr uint64_t kSet = (uint64_t{1} << ' ') | (uint64_t{1} << '\t') | (uint64_t{1} << '\n') |
                            (uint64_t{1} << '\r') | (uint64_t{1} << '\v') | (uint64_t{1} << '\f');
  const auto u = static_cast<unsigned char>(c);
  return u <= ' ' && ((kSet >> u) & 1);
}

void EmitText(FormatRun& run, std::string_view text);
void EmitBlank(FormatRun& run);
void EnsureBlank(FormatRun& run);
void EmitBlanks(FormatRun& run, int count);
void EmitNewLine(FormatRun& run, bool force);
// word: a keyword, or a phrase of keywords with single blanks between them
// (no tab, no line feed).
void EmitKeyword(FormatRun& run, std::string_view word, bool breakBefore);
// plain: the token holds no tab and no line feed (see emit::PlainText).
void EmitToken(FormatRun& run, std::string_view token, bool plain = false);

// In-place text routines; each returns the new length, never longer.
// keywordCase: 0 upper, 1 as written, anything else lower.
int ApplyKeywordCase(char* text, int length, int32_t keywordCase);
int StripBlanks(char* text, int length);
int CollapseBlanks(char* text, int length);
int CountChar(std::string_view text, char c);
// Whether a text of more than 16 bytes holds a tab or a line feed.
bool LongTextHoldsTabOrLineFeed(std::string_view text);

// Saturated(column + width) for the width of a text: never below the range
// (a string_view is at most PTRDIFF_MAX long), so only its top is guarded.
inline int32_t ColumnAfter(int32_t column, size_t width) {
  return static_cast<int32_t>(std::min<int64_t>(int64_t{column} + static_cast<int64_t>(width),
                                                std::numeric_limits<int32_t>::max()));
}

// The hot paths of EmitText, EmitBlank, EnsureBlank, EmitBlanks, EmitNewLine
// and EmitToken, inline in the actions (one call per token otherwise);
// emitter.cpp has the rest.
namespace emit {

[[gnu::always_inline]] inline void Blank(FormatRun& run) {
  // The bookkeeping first: a store into the output buffer may alias it
  // and would make the compiler load it again.
  EngineState& s = run.engineState;
  s.column = Saturated(int64_t{s.column} + 1);
  s.lastWasBlank = true;
  s.lastChar = ' ';
  s.outputFile->Put(' ');
}

// The bodies of EmitBlanks and EmitNewLine, inline where a layout step
// writes a line break and an indentation.
[[gnu::always_inline]] inline void Blanks(FormatRun& run, int count) {
  if (count <= 0) return;
  EngineState& s = run.engineState;
  s.column = Saturated(int64_t{s.column} + count);
  s.lastWasBlank = true;
  s.lastChar = ' ';
  s.outputFile->PutBlanks(static_cast<size_t>(count));
}

// EmitText of one line feed.
[[gnu::always_inline]] inline void LineFeed(FormatRun& run) {
  EngineState& s = run.engineState;
  s.column = 0;
  s.lineCount = Saturated(int64_t{s.lineCount} + 1);
  s.lastWasBlank = true;
  s.lastChar = '\n';
  s.outputFile->Put('\n');
}

[[gnu::always_inline]] inline void NewLine(FormatRun& run, bool force) {
  const char last = run.engineState.lastChar;
  if (!force && last == '\n') return;
  // Every line the layout ends carries one trailing blank.
  if (last != ' ' && last != '\t') Blank(run);
  LineFeed(run);
}

// The bookkeeping and the write of a non-empty text that holds no line feed
// and no tab, ending at column.
inline void WritePlainTo(FormatRun& run, std::string_view text, int32_t column, bool blank) {
  EngineState& s = run.engineState;
  s.column = column;
  s.lastChar = text.back();
  s.lastWasBlank = blank;
  s.outputFile->WritePlain(text.data(), text.size());
}

// EmitText of a text that holds no line feed and no tab: a name, a keyword,
// a number, an operator.
inline void PlainText(FormatRun& run, std::string_view text) {
  if (text.empty()) return;
  WritePlainTo(run, text, ColumnAfter(run.engineState.column, text.size()),
               IsWhiteSpace(text.back()));
}

// The top bit of each byte of w that is a tab or a line feed (and maybe of
// bytes after one): a byte equal to c leaves a zero byte in w ^ c, which
// (v - 1) & ~v & 0x80 flags.
inline uint64_t TabOrLineFeedFlags(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const uint64_t tab = w ^ (kOnes * '\t'), lineFeed = w ^ (kOnes * '\n');
  return (((tab - kOnes) & ~tab) | ((lineFeed - kOnes) & ~lineFeed)) & (kOnes * 0x80);
}

// The top bit of each byte of w at or below the blank (as all white space
// is), and maybe of others (bytes from 0xA1 up, bytes after one at or below
// the blank): subtracting 0x21 from each byte sets it. None set: no byte of
// w is at or below the blank.
inline uint64_t AtOrBelowBlankFlags(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  return (w - kOnes * 0x21) & (kOnes * 0x80);
}

// Whether text holds a tab or a line feed: up to 16 bytes by two overlapping
// loads, longer texts out of line.
inline bool HoldsTabOrLineFeed(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  const char* const p = text.data();
  const size_t n = text.size();
  uint64_t w;
  if (n >= 8) {
    if (n > 16) return LongTextHoldsTabOrLineFeed(text);
    uint64_t tail;
    std::memcpy(&w, p, 8);
    std::memcpy(&tail, p + n - 8, 8);
    return (TabOrLineFeedFlags(w) | TabOrLineFeedFlags(tail)) != 0;
  }
  // The bytes the loads leave are blanks.
  if (n >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + n - 4, 4);
    w = head | uint64_t{tail} << 32;
  } else if (n > 0) {
    w = kOnes * ' ' << 24 | uint64_t{static_cast<unsigned char>(p[0])} |
        uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
        uint64_t{static_cast<unsigned char>(p[n - 1])} << 16;
  } else {
    return false;
  }
  return TabOrLineFeedFlags(w) != 0;
}

// EmitText of a text without line breaks or tabs, or else the full routine.
inline void Text(FormatRun& run, std::string_view text) {
  if (HoldsTabOrLineFeed(text)) {
    EmitText(run, text);
  } else {
    PlainText(run, text);
  }
}

// Whether a token of length bytes, written at the current column, would make
// the line longer than wrapLength with wrapping on.
inline bool PassesWrapLength(const FormatRun& run, size_t length) {
  return int64_t{run.engineState.column} + static_cast<int64_t>(length) > run.wrapColumn;
}

// Whether EmitToken would write a token of length bytes, ending at end, as
// it stands: at a column other than 0 and with no wrap. Its end column then
// needs no clamp.
inline bool Fits(const FormatRun& run, int64_t end) {
  return run.engineState.column != 0 && end <= run.fitColumn;
}

// The column a token written at the current column ends at, 64 bits wide.
inline int64_t EndOf(const FormatRun& run, std::string_view token) {
  return int64_t{run.engineState.column} + static_cast<int64_t>(token.size());
}

// EmitToken of a token that needs neither a line break nor an indent.
inline void Token(FormatRun& run, std::string_view token) {
  const int64_t end = EndOf(run, token);
  if (Fits(run, end)) {
    if (HoldsTabOrLineFeed(token)) {
      EmitText(run, token);
    } else if (!token.empty()) {
      WritePlainTo(run, token, static_cast<int32_t>(end), IsWhiteSpace(token.back()));
    }
  } else {
    EmitToken(run, token);
  }
}

// Token of a token that holds no line feed and no tab.
inline void PlainToken(FormatRun& run, std::string_view token) {
  const int64_t end = EndOf(run, token);
  if (Fits(run, end)) {
    if (!token.empty())
      WritePlainTo(run, token, static_cast<int32_t>(end), IsWhiteSpace(token.back()));
  } else {
    EmitToken(run, token, true);
  }
}

// PlainToken of a token that holds no white space at all.
inline void BlankFreeToken(FormatRun& run, std::string_view token) {
  const int64_t end = EndOf(run, token);
  if (Fits(run, end)) {
    if (!token.empty()) WritePlainTo(run, token, static_cast<int32_t>(end), false);
  } else {
    EmitToken(run, token, true);
  }
}

[[gnu::always_inline]] inline void EnsureBlank(FormatRun& run) {
  if (!run.engineState.lastWasBlank) Blank(run);
}

// Whether a name certainly holds nothing for StripBlanks to drop: 4 to 16
// bytes (most names), none at or below the blank (names with bytes from
// 0xA1 up are left to StripBlanks). The test of AtOrBelowBlankFlags, two
// words' subtractions joined under one mask.
inline bool NothingToStrip(const char* text, int length) {
  constexpr uint64_t kOnes = 0x0101010101010101u;
  uint64_t flags;
  if (length >= 8 && length <= 16) {
    uint64_t head, tail;
    std::memcpy(&head, text, 8);
    std::memcpy(&tail, text + length - 8, 8);
    flags = (head - kOnes * 0x21) | (tail - kOnes * 0x21);
  } else if (length >= 4 && length < 8) {
    uint32_t head, tail;
    std::memcpy(&head, text, 4);
    std::memcpy(&tail, text + length - 4, 4);
    flags = (head | uint64_t{tail} << 32) - kOnes * 0x21;
  } else {
    return false;
  }
  return !(flags & kOnes * 0x80);
}

}  // namespace emit

}  // namespace vorn
