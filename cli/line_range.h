// --lines A:B: lines A to B of a text formatted, everything else kept byte
// for byte. The formatted part starts at the first non-blank character of
// line A and keeps that character's column, as Beautify of a selection in
// the desktop editor does: the column (every character counting one, a tab
// too) is preset as the engine's output column and start indent.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/engine.h"

namespace vorn::cli {

struct LineRange {
  int64_t first = 1;  // counted from 1
  int64_t last = 1;   // inclusive, not before first
};

// "A:B" with 1 <= A <= B; nothing otherwise.
std::optional<LineRange> ParseLineRange(const std::string& text);

// Lines of text: line breaks, and one more for text after the last of them.
int64_t LineCount(const std::string& text);

// Formats part into out as if it began at column, under the line ends of
// the whole text; returns FormatFile's result.
using PartFormatter =
    std::function<int(const std::string& part, int32_t column, LineEnds ends, std::string& out)>;

// The text with the range formatted by format (range within LineCount):
// kFormatDone with the new text in out, kNoSqlFound with out the text
// unchanged, or format's failure (out is then undefined).
int FormatLines(const std::string& text, LineRange range, const PartFormatter& format,
                std::string& out);

}  // namespace vorn::cli
