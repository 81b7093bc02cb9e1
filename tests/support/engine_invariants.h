// What every run of the engine keeps, whatever the input and the options:
// a known result, no text lost or invented (only white space and keyword case
// change, host text of embedded SQL is copied byte for byte), CR LF output
// throughout when the run writes CR LF. Shared by the engine fuzzer and the
// corpus test.
//
// The host text is found here by a model of its own, independent of the
// scanner: in host text only EXEC WS+ SQL opens a statement (the declare
// section markers stay host text), and a statement ends at the first
// semicolon outside a comment or a string.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "tests/support/engine_run.h"

namespace vorn::testing {

namespace invariants {

// The six characters the layout treats as white space.
inline bool IsWhite(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
// The scanner's WS: no vertical tab.
inline bool IsBlank(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}
inline unsigned char Lower(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// Length of the word at p, compared without regard to case; 0 when absent.
inline size_t Word(std::string_view t, size_t p, std::string_view word) {
  if (t.size() - p < word.size()) return 0;
  for (size_t i = 0; i < word.size(); ++i) {
    if (Lower(t[p + i]) != Lower(word[i])) return 0;
  }
  return word.size();
}
inline size_t Blanks(std::string_view t, size_t p) {
  size_t n = 0;
  while (p + n < t.size() && IsBlank(t[p + n])) ++n;
  return n;
}

// Length of "EXEC WS+ SQL" followed by "WS+ word WS+ ..." for each of the
// further words, or 0.
inline size_t Phrase(std::string_view t, size_t p, std::initializer_list<std::string_view> words) {
  size_t q = p;
  bool first = true;
  for (std::string_view w : words) {
    if (!first) {
      size_t b = Blanks(t, q);
      if (b == 0) return 0;
      q += b;
    }
    first = false;
    size_t n = Word(t, q, w);
    if (n == 0) return 0;
    q += n;
  }
  return q - p;
}

// End of the block comment opening at p ("/*"), or 0 when it never closes.
// A star inside takes the character after it along.
inline size_t BlockCommentEnd(std::string_view t, size_t p) {
  for (size_t i = p + 2; i < t.size();) {
    if (t[i] != '*') {
      ++i;
    } else if (i + 1 >= t.size()) {
      return 0;
    } else if (t[i + 1] == '/') {
      return i + 2;
    } else {
      i += 2;
    }
  }
  return 0;
}

// End of the string opening at p, or 0 when it never closes: the first quote
// without a backslash before it, else the last quote with one.
inline size_t StringEnd(std::string_view t, size_t p) {
  const char quote = t[p];
  size_t lastEscaped = 0;
  for (size_t i = p + 1; i < t.size(); ++i) {
    if (t[i] != quote) continue;
    if (t[i - 1] != '\\') return i + 1;
    lastEscaped = i + 1;
  }
  return lastEscaped;
}

// End of the statement starting at p: just after the first semicolon outside
// comments and strings, or the end of the text.
inline size_t StatementEnd(std::string_view t, size_t p) {
  while (p < t.size()) {
    const char c = t[p];
    size_t next = 0;
    if (c == ';') return p + 1;
    if (c == '/' && p + 1 < t.size() && t[p + 1] == '*') next = BlockCommentEnd(t, p);
    if (c == '-' && p + 1 < t.size() && t[p + 1] == '-') {
      next = t.find('\n', p);
      if (next == std::string_view::npos) next = t.size();
    }
    if (c == '"' || c == '\'') next = StringEnd(t, p);
    p = next ? next : p + 1;
  }
  return p;
}

struct Segment {
  bool host;
  std::string_view text;
};

// Host text and statements in turn, starting with host text (maybe empty).
inline std::vector<Segment> EmbeddedSegments(std::string_view t) {
  std::vector<Segment> segments;
  size_t hostStart = 0, p = 0;
  while (p < t.size()) {
    size_t marker = Phrase(t, p, {"EXEC", "SQL", "BEGIN", "DECLARE", "SECTION"});
    if (!marker) marker = Phrase(t, p, {"EXEC", "SQL", "END", "DECLARE", "SECTION"});
    if (marker) {
      p += marker;
    } else if (Phrase(t, p, {"EXEC", "SQL"})) {
      segments.push_back({true, t.substr(hostStart, p - hostStart)});
      const size_t end = StatementEnd(t, p);
      segments.push_back({false, t.substr(p, end - p)});
      p = hostStart = end;
    } else {
      ++p;
    }
  }
  segments.push_back({true, t.substr(hostStart)});
  return segments;
}

// Whether out, from pos, is the segments from index on: host text byte for
// byte, statements equal once white space is removed; the layout may add
// white space after a statement. foldCase compares letters without regard to
// case (keywords change case unless the keyword case is No Change).
class SegmentMatcher {
 public:
  SegmentMatcher(const std::vector<Segment>& segments, std::string_view out, bool foldCase)
      : segments_(segments), out_(out), foldCase_(foldCase) {}

  bool Match(size_t index = 0, size_t pos = 0) {
    if (index == segments_.size()) return pos == out_.size();
    if (!failed_.insert({index, pos}).second) return false;
    const Segment& s = segments_[index];
    if (s.host) {
      if (out_.size() - pos < s.text.size()) return false;
      for (size_t i = 0; i < s.text.size(); ++i) {
        if (!Same(s.text[i], out_[pos + i])) return false;
      }
      return Match(index + 1, pos + s.text.size());
    }
    for (unsigned char c : s.text) {
      if (IsWhite(c)) continue;
      while (pos < out_.size() && IsWhite(out_[pos])) ++pos;
      if (pos == out_.size() || !Same(c, out_[pos])) return false;
      ++pos;
    }
    // White space after the statement is the layout's or the next host
    // text's: try every cut.
    for (size_t cut = pos;; ++cut) {
      if (Match(index + 1, cut)) return true;
      if (cut == out_.size() || !IsWhite(out_[cut])) return false;
    }
  }

 private:
  bool Same(unsigned char a, unsigned char b) const {
    return foldCase_ ? Lower(a) == Lower(b) : a == b;
  }

  const std::vector<Segment>& segments_;
  std::string_view out_;
  bool foldCase_;
  std::set<std::pair<size_t, size_t>> failed_;
};

// CR LF read as LF: the CR before every LF goes.
inline std::string DropCrBeforeLf(std::string_view t) {
  std::string s;
  s.reserve(t.size());
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') continue;
    s += t[i];
  }
  return s;
}

}  // namespace invariants

inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whether the run writes CR LF, as the engine decides it.
inline bool WritesCrLf(std::string_view input, LineEnds ends) {
  if (ends != LineEnds::kFromInput) return ends == LineEnds::kCrLf;
  const size_t lf = input.find('\n');
  return lf != std::string_view::npos && lf > 0 && input[lf - 1] == '\r';
}

// Checks one run of the engine on input; empty when every invariant holds,
// else what failed. keywordCase is the option the run used.
inline std::string CheckRun(std::string_view input, int32_t keywordCase, LineEnds ends,
                            const EngineRun& run) {
  using namespace invariants;
  if (run.result == kScannerOverflow) return {};  // the output stops short
  if (run.result == kNoSqlFound) {
    return run.output.empty() ? std::string() : "no SQL found, but the output is not empty";
  }
  if (run.result != kFormatDone) return "result " + std::to_string(run.result);

  std::string_view in = input, out = run.output;
  if (in.starts_with(kByteOrderMark)) {
    if (!out.starts_with(kByteOrderMark)) return "the byte-order mark is lost";
    in.remove_prefix(3);
    out.remove_prefix(3);
  }
  std::string inCopy, outCopy;  // CR LF read as LF, when the run wrote CR LF
  if (WritesCrLf(input, ends)) {
    for (size_t i = 0; i < out.size(); ++i) {
      if (out[i] == '\n' && (i == 0 || out[i - 1] != '\r')) {
        return "CR LF output has a bare LF at byte " + std::to_string(i);
      }
    }
    inCopy = DropCrBeforeLf(in);
    outCopy = DropCrBeforeLf(out);
    in = inCopy;
    out = outCopy;
  }

  bool embedded = false, pure = false;
  for (const std::string& s : run.status) {
    embedded |= s == "Treat the text as embedded SQL\n";
    pure |= s == "Treat the text as pure SQL\n";
  }
  if (embedded == pure) return "the run did not say whether the text is pure or embedded SQL";
  const std::vector<Segment> segments =
      pure ? std::vector<Segment>{{false, in}} : EmbeddedSegments(in);
  if (!SegmentMatcher(segments, out, keywordCase != 1).Match()) {
    return pure ? "the output is not the input once white space is removed"
                : "host text changed, or a statement is not the input once white space is removed";
  }
  return {};
}

}  // namespace vorn::testing
