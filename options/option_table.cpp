/*
 * Holds the formatting options as constant rows and the functions that work on them. A row is
 * found by its pointer to member, and its bounds and words drive both the parsing of a value and
 * the text that tells the user what was expected. Parsing reports failure as an empty optional and
 * leaves the message to the caller.
 */
#include "options/option_table.h"

#include <charconv>
#include <iterator>

namespace vorn {

namespace {

using F = FormatOptions;

// The rows refer to these word arrays through spans, which own nothing, so the arrays must live as
// long as the table. Each value has to lie inside its row's range: ParseOptionValue returns a
// word's value without checking it.
constexpr OptionWord kAlignmentWords[] = {{"left", 0}, {"center", 1}, {"right", 2}};
constexpr OptionWord kKeywordCaseWords[] = {{"upper", 0}, {"unchanged", 1}, {"lower", 2}};
constexpr OptionWord kAndOrWords[] = {{"beginning", 0}, {"end", 1}, {"anywhere", 2}};

// The ranges are those the options dialog allows.
constexpr int32_t kColumns = 25600;

// Row order matters to the loops over the table, and initializers follow the field order of
// OptionSpec. A row with range 0 to 1 and no words counts as a flag, which changes its Expected
// text.
const OptionSpec kOptions[] = {
    {"alignment", &F::alignment, "Alignment", true, 0, "--alignment", nullptr, kAlignmentWords, 0, 2,
     "Keyword placement in its field"},
    {"keywordCase", &F::keywordCase, "Key Word Case", true, 0, "--keyword-case", nullptr,
     kKeywordCaseWords, 0, 2, "Keyword case"},
    {"andOrPosition", &F::andOrPosition, "And/OR position", true, 0, "--and-or", nullptr, kAndOrWords,
     0, 2, "AND/OR placement"},
    {"multiItem", &F::multiItem, "Multi Item", true, 1, "--multi-item", "--no-multi-item", {}, 0, 1,
     "List items follow each other on one line"},
    {"newLineOnSelect", &F::newLineOnSelect, "New Line On Select", true, 0, "--newline-on-select",
     "--no-newline-on-select", {}, 0, 1, "Every SELECT starts on a new line"},
    {"newLineAfterSelect", &F::newLineAfterSelect, "New Line After Select", true, 0,
     "--newline-after-select", "--no-newline-after-select", {}, 0, 1,
     "A line break after every clause keyword"},
    {"matchParenthesis", &F::matchParenthesis, "Match Parenthesis", true, 1, "--match-paren",
     "--no-match-paren", {}, 0, 1, "A closing parenthesis under its opening one"},
    // 5 here, not the record's 4: the desktop's value for a missing key.
    {"interval", &F::interval, "Interval", true, 5, "--interval", nullptr, {}, -4, 256,
     "Columns between keyword field and items"},
    {"startIndent", &F::startIndent, "Starting indentation", true, 0, "--start-indent", nullptr, {}, 0,
     kColumns, "Column at which statements begin"},
    {"wrapLength", &F::wrapLength, "Wrap length", true, 80, "--wrap-length", nullptr, {}, 0, kColumns,
     "Wrap limit in columns"},
    {"wrapLines", &F::wrapLines, "Wrap lines", false, 1, "--wrap,--wrap-lines", "--no-wrap", {}, 0, 1,
     "Wrap long lines"},
    // A tab counts this many columns; 0 would move the column backwards.
    {"tabWidth", &F::tabWidth, "Tab width", false, 8, "--tab-width", nullptr, {}, 1, 256,
     "Columns a tab counts for"},
};

// Line breaks are not blanks here, so a value with one at its end fails to parse.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::span<const OptionSpec> OptionTable() { return kOptions; }

const OptionSpec& OptionOf(int32_t FormatOptions::*field) {
  for (const OptionSpec& o : kOptions)
    if (o.field == field) return o;
  return kOptions[0];  // every field has a row
}

std::string OptionSpec::FlagName() const {
  std::string names = flags;
  // Without a comma, find gives npos and substr takes the whole text: "--interval" stays as it is,
  // "--wrap,--wrap-lines" becomes "--wrap".
  return names.substr(0, names.find(','));
}

std::string OptionSpec::Expected(bool withWords) const {
  if (IsFlag()) return "0 or 1";
  std::string text;
  if (withWords)
    for (const OptionWord& w : words) text += std::string(w.word) + ", ";
  // Each word brought its own ", ", so keywordCase reads "upper, unchanged, lower, or a number
  // from 0 to 2". With no words the text starts at "a number".
  if (!text.empty()) text += "or ";
  return text + "a number from " + std::to_string(min) + " to " + std::to_string(max);
}

std::optional<int32_t> ParseInt32(const std::string& text) {
  const char* first = text.data();
  const char* last = first + text.size();
  // from_chars takes a minus sign but no plus, so a leading plus is skipped here.
  if (first != last && *first == '+') ++first;
  int32_t value = 0;
  auto [end, ec] = std::from_chars(first, last, value);
  // The whole text must be used: "12x" stops before last and fails. An empty text, a lone "+" and
  // a number beyond int32 fail too.
  if (ec != std::errc() || end != last || first == last) return std::nullopt;
  return value;
}

std::optional<int32_t> ParseOptionValue(const OptionSpec& option, const std::string& text,
                                        bool withWords) {
  size_t begin = 0, end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  const std::string word = text.substr(begin, end - begin);
  // Words are tried before numbers and must match exactly, so "Left" is no word and then fails as
  // a number.
  if (withWords)
    for (const OptionWord& w : option.words)
      if (word == w.word) return w.value;
  std::optional<int32_t> value = ParseInt32(word);
  // Both bounds are allowed. For interval, " -4 " is trimmed and gives -4, while "257" gives
  // nothing, as does a text of blanks alone.
  if (!value || *value < option.min || *value > option.max) return std::nullopt;
  return value;
}

}  // namespace vorn
