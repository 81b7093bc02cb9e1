#include "cli/unified_diff.h"

#include <dtl/dtl.hpp>

#include <string_view>
#include <vector>

namespace vorn::cli {

namespace {

// The lines of text, each with its line break, so that a last line without
// one differs from the same line with one.
std::vector<std::string_view> Lines(const std::string& text) {
  std::vector<std::string_view> lines;
  for (size_t pos = 0; pos < text.size();) {
    size_t lf = text.find('\n', pos);
    size_t end = lf == std::string::npos ? text.size() : lf + 1;
    lines.emplace_back(text.data() + pos, end - pos);
    pos = end;
  }
  return lines;
}

void AppendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out += line;
  if (line.empty() || line.back() != '\n') out += "\n\\ No newline at end of file\n";
}

// A hunk's start: for an empty side, the line before it (0 at the top).
long long HunkStart(long long start, long long count) { return count == 0 ? start - 1 : start; }

}  // namespace

std::string UnifiedDiff(const std::string& name, const std::string& before, const std::string& after) {
  if (before == after) return {};
  using Lines_ = std::vector<std::string_view>;
  dtl::Diff<std::string_view, Lines_> diff(Lines(before), Lines(after));
  diff.compose();
  diff.composeUnifiedHunks();
  std::string out = "--- " + name + "\n+++ " + name + "\n";
  for (const auto& hunk : diff.getUniHunks()) {
    // dtl counts an empty side's start from 0 and a whole-file hunk's from 0.
    const long long a = hunk.a == 0 && hunk.b > 0 ? 1 : hunk.a;
    const long long c = hunk.c == 0 && hunk.d > 0 ? 1 : hunk.c;
    out += "@@ -" + std::to_string(HunkStart(a, hunk.b)) + "," + std::to_string(hunk.b) + " +" +
           std::to_string(HunkStart(c, hunk.d)) + "," + std::to_string(hunk.d) + " @@\n";
    for (const auto& e : hunk.common[0]) AppendLine(out, ' ', e.first);
    for (const auto& e : hunk.change) {
      switch (e.second.type) {
        case dtl::SES_ADD: AppendLine(out, '+', e.first); break;
        case dtl::SES_DELETE: AppendLine(out, '-', e.first); break;
        default: AppendLine(out, ' ', e.first); break;
      }
    }
    for (const auto& e : hunk.common[1]) AppendLine(out, ' ', e.first);
  }
  return out;
}

}  // namespace vorn::cli
