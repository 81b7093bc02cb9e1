#include "engine/emitter.h"

#include <algorithm>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "engine/engine_state.h"
#include "engine/output_sink.h"

namespace vorn {

namespace {

inline bool IsContinuationByte(char c) {
  return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// A line break before c would split one UTF-8 character: c continues the
// character that the last byte written began or continued.
inline bool InsideUtf8Character(const EngineState& s, char c) {
  return IsContinuationByte(c) && (static_cast<unsigned char>(s.lastChar) & 0x80);
}

}  // namespace

void EmitText(FormatRun& run, std::string_view text) {
  if (text.empty()) return;
  EngineState& s = run.engineState;
  s.outputFile->Write(text.data(), text.size());
  // One pass from the end back to the last line break counts the columns
  // and tabs of the last line; tokens seldom hold a line break, so this is
  // usually the only pass.
  const char* const begin = text.data();
  const char* const end = begin + text.size();
  const char* lineStart = end;
  int64_t tabs = 0;
  while (lineStart != begin && lineStart[-1] != '\n') {
    --lineStart;
    tabs += *lineStart == '\t';
  }
  const int64_t tail = end - lineStart;
  if (lineStart != begin) {
    s.column = Saturated(tail);
    s.lineCount = Saturated(s.lineCount + std::count(begin, lineStart, '\n'));
  } else {
    s.column = Saturated(s.column + tail);
  }
  // A tab counts tabWidth columns wherever it stands (no tab stops). The
  // product stays within 64 bits: both factors are clamped to 32.
  if (tabs != 0)
    s.column = Saturated(s.column + Saturated(tabs) * (int64_t{run.options.tabWidth} - 1));
  s.lastChar = end[-1];
  s.lastWasBlank = IsWhiteSpace(s.lastChar);
}

void EmitBlank(FormatRun& run) { emit::Blank(run); }

void EnsureBlank(FormatRun& run) { emit::EnsureBlank(run); }

void EmitBlanks(FormatRun& run, int count) { emit::Blanks(run, count); }

void EmitNewLine(FormatRun& run, bool force) { emit::NewLine(run, force); }

void EmitKeyword(FormatRun& run, std::string_view word, bool breakBefore) {
  const EngineState& s = run.engineState;
  const LayoutContext& c = run.currentContext;
  if (s.column > 0 && breakBefore) emit::NewLine(run, false);
  const int64_t length = static_cast<int64_t>(word.size());
  int64_t lead;
  switch (run.options.alignment) {
    case 1:  // Center; the division truncates toward zero
      lead = (int64_t{c.keywordEnd} + c.keywordColumn - length) / 2 - s.column;
      break;
    case 2:  // Right
      lead = c.keywordEnd - length - s.column;
      break;
    default:  // Left, and any value out of range
      lead = int64_t{c.keywordColumn} - s.column;
      break;
  }
  emit::Blanks(run, Saturated(std::max<int64_t>(lead, 0)));
  emit::PlainText(run, word);
  if (run.options.newLineAfterSelect) {
    emit::NewLine(run, false);
  } else {
    const int64_t gap = int64_t{c.itemColumn} - s.column;
    emit::Blanks(run, gap > 0 ? Saturated(gap) : 1);
  }
}

void EmitToken(FormatRun& run, std::string_view token, bool plain) {
  EngineState& s = run.engineState;
  // A token past the wrap length starts a new line (at column 0, so it is
  // indented below), unless it would split a UTF-8 character.
  if (s.column != 0 && emit::PassesWrapLength(run, token.size()) &&
      !(token.size() > 0 && InsideUtf8Character(s, token.front())))
    emit::NewLine(run, true);
  if (s.column == 0) {
    const int indent = Top(run.currentContext.indentStack);
    if (indent < 0) [[unlikely]] run.Report(StatusKind::kUnbalancedNearToken, token);
    emit::Blanks(run, indent);
  }
  if (plain) {
    emit::PlainText(run, token);
  } else {
    emit::Text(run, token);
  }
}

int ApplyKeywordCase(char* text, int length, int32_t keywordCase) {
  if (keywordCase == 1) return length;
  for (int i = 0; i < length; ++i) {
    char& ch = text[i];
    if (keywordCase == 0) {
      if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    } else if (ch >= 'A' && ch <= 'Z') {
      ch = static_cast<char>(ch - 'A' + 'a');
    }
  }
  return length;
}

int StripBlanks(char* text, int length) {
  // Most names hold no blank, and nothing moves before the first one; all
  // white space lies at or below the blank, so one compare finds it.
  // Eight bytes at a time while the word has no byte at or below the blank
  // (nor one from 0xA1 up, where the byte loop below takes over early).
  int out = 0;
  constexpr uint64_t kOnes = 0x0101010101010101u;
  // A name shorter than eight bytes: two overlapping loads cover it.
  if (length < 8) {
    uint64_t word;
    if (length >= 4) {
      uint32_t head, tail;
      std::memcpy(&head, text, 4);
      std::memcpy(&tail, text + length - 4, 4);
      word = head | uint64_t{tail} << 32;
    } else if (length >= 2) {
      uint16_t head, tail;
      std::memcpy(&head, text, 2);
      std::memcpy(&tail, text + length - 2, 2);
      word = head | uint64_t{tail} << 16 | kOnes * 0x21 << 32;
    } else {
      word = kOnes * 0x21;
      if (length == 1) word = (word & ~uint64_t{0xFF}) | static_cast<unsigned char>(text[0]);
    }
    if (!emit::AtOrBelowBlankFlags(word)) return length;
  }
  for (; out + 8 <= length; out += 8) {
    uint64_t word;
    std::memcpy(&word, text + out, 8);
    if (emit::AtOrBelowBlankFlags(word)) break;
  }
  if (out < length && out + 8 > length && length >= 8) {  // the rest, in the last eight bytes
    uint64_t word;
    std::memcpy(&word, text + length - 8, 8);
    if (!emit::AtOrBelowBlankFlags(word)) return length;
  }
  while (out < length && static_cast<unsigned char>(text[out]) > ' ') ++out;
  for (int i = out; i < length; ++i)
    if (!IsWhiteSpace(text[i])) text[out++] = text[i];
  return out;
}

int CollapseBlanks(char* text, int length) {
  // Most texts hold single blanks between words: nothing moves before the
  // first white space that is not one blank after a byte that is none.
  // Bytes above the blank are passed eight at a time (bytes from 0xA1 up
  // the byte loop passes).
  int i = 0;
  for (;;) {
    for (; i + 8 <= length; i += 8) {
      uint64_t word;
      std::memcpy(&word, text + i, 8);
      if (emit::AtOrBelowBlankFlags(word)) break;
    }
    while (i < length && static_cast<unsigned char>(text[i]) > ' ') ++i;
    if (i == length) return length;
    if (IsWhiteSpace(text[i])) {
      if (i == 0 || text[i] != ' ' || (i + 1 < length && IsWhiteSpace(text[i + 1]))) break;
    }
    ++i;
  }
  // From here on every run of white space becomes one blank, and white
  // space that leads the text is dropped.
  int out = i;
  if (i == 0)
    while (i < length && IsWhiteSpace(text[i])) ++i;
  while (i < length) {
    if (IsWhiteSpace(text[i])) {
      while (i < length && IsWhiteSpace(text[i])) ++i;
      text[out++] = ' ';
    } else {
      text[out++] = text[i++];
    }
  }
  return out;
}

bool LongTextHoldsTabOrLineFeed(std::string_view text) {
  const char* const p = text.data();
  const size_t n = text.size();
  // Whole blocks, then the last block (overlapping the ones seen).
#ifdef __SSE2__
  const __m128i tab = _mm_set1_epi8('\t'), lineFeed = _mm_set1_epi8('\n');
  const auto holds = [&](const char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lineFeed))) != 0;
  };
  constexpr size_t kBlock = 16;
#else
  const auto holds = [](const char* at) {
    uint64_t w;
    std::memcpy(&w, at, 8);
    return emit::TabOrLineFeedFlags(w) != 0;
  };
  constexpr size_t kBlock = 8;
#endif
  if (n < kBlock) {
    for (size_t i = 0; i < n; ++i)
      if (p[i] == '\t' || p[i] == '\n') return true;
    return false;
  }
  for (size_t i = 0; i + kBlock < n; i += kBlock)
    if (holds(p + i)) return true;
  return holds(p + n - kBlock);
}

int CountChar(std::string_view text, char c) {
  return static_cast<int>(std::count(text.begin(), text.end(), c));
}

}  // namespace vorn

