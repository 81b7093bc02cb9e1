/*
 * Parses a range of lines such as "3:5" and formats just that part of a text. FormatLines finds
 * the range's offsets with LineStart, hands the part to the caller's formatter with its starting
 * column and line ending, and splices the result between the unchanged text before and after.
 */
#include "cli/line_range.h"

#include <charconv>

namespace vorn::cli {

namespace {

std::optional<int64_t> LineNumber(const std::string& text) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // from_chars stops at the first character it cannot use, so "12x" fails on ptr != end; zero,
  // negative and too large numbers are refused too.
  if (ec != std::errc() || ptr != end || text.empty() || value < 1) return std::nullopt;
  return value;
}

// The offset where line number starts (counted from 1; text.size() past the end).
size_t LineStart(const std::string& text, int64_t number) {
  size_t pos = 0;
  for (int64_t line = 1; line < number && pos < text.size(); ++line) {
    size_t lf = text.find('\n', pos);
    if (lf == std::string::npos) return text.size();
    pos = lf + 1;
  }
  return pos;
}

}  // namespace

std::optional<LineRange> ParseLineRange(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return std::nullopt;
  auto first = LineNumber(text.substr(0, colon));
  auto last = LineNumber(text.substr(colon + 1));
  if (!first || !last || *last < *first) return std::nullopt;
  return LineRange{*first, *last};
}

int64_t LineCount(const std::string& text) {
  int64_t count = 0;
  for (char c : text) count += c == '\n';
  // A last line without a line feed counts as well: "a\nb" gives 1 + 1 = 2, "a\n" gives 1 and
  // empty text 0.
  return count + (!text.empty() && text.back() != '\n');
}

int FormatLines(const std::string& text, LineRange range, const PartFormatter& format,
                std::string& out) {
  size_t begin = LineStart(text, range.first);
  const size_t end = LineStart(text, range.last + 1);
  // The leading blanks of line A stay; the first non-blank character keeps
  // its column.
  const size_t lineBegin = begin;
  while (begin < end && (text[begin] == ' ' || text[begin] == '\t')) ++begin;
  const auto column = static_cast<int32_t>(begin - lineBegin);

  // The first line break of the whole text decides, even when it lies outside the range.
  const size_t firstBreak = text.find('\n');
  const bool crlf = firstBreak != std::string::npos && firstBreak > 0 && text[firstBreak - 1] == '\r';
  const std::string part = text.substr(begin, end - begin);
  std::string formatted;
  const int r = format(part, column, crlf ? LineEnds::kCrLf : LineEnds::kLf, formatted);
  if (r == kNoSqlFound) {
    out = text;
    return r;
  }
  // Any other result leaves out as the caller passed it.
  if (r != kFormatDone) return r;
  // The line after the range stays a line of its own.
  if (!part.empty() && part.back() == '\n' && (formatted.empty() || formatted.back() != '\n'))
    formatted += crlf ? "\r\n" : "\n";
  out.assign(text, 0, begin);
  out += formatted;
  out.append(text, end, std::string::npos);
  return kFormatDone;
}

}  // namespace vorn::cli
