// The formatting options, each described once: its field, its key in the
// profile's "Formatting Options" section, its command-line flags, its named
// values and the range of values it takes. The profile, the command line and
// the tests read this table; nothing else spells a key or a range.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/engine.h"

namespace vorn {

struct OptionWord {
  const char* word;
  int32_t value;
};

struct OptionSpec {
  const char* name;  // the field's name
  int32_t FormatOptions::*field;
  const char* profileKey;  // spelled exactly, mixed case and blanks included
  // One of the ten keys the desktop loads and saves; the other two (wrapping
  // on or off, the tab width) are read only where a file names them.
  bool desktopKey;
  int32_t fallback;  // the profile loader's value for a missing key
  const char* flags;  // CLI11 names: "--wrap,--wrap-lines"
  const char* negativeFlag;  // a bare flag that sets 0, or nullptr
  std::span<const OptionWord> words;  // named values, or none
  int32_t min, max;
  const char* help;

  bool IsFlag() const { return min == 0 && max == 1 && words.empty(); }
  // The first of the flag names: "--wrap".
  std::string FlagName() const;
  // What a value must be, for messages: "a number from -4 to 256", "0 or 1",
  // with words "left, center, right, or a number from 0 to 2".
  std::string Expected(bool withWords) const;
};

// Twelve rows: the ten desktop keys first, in the order in which the profile
// operations handle them, then wrapping and the tab width.
std::span<const OptionSpec> OptionTable();

// The row of a field.
const OptionSpec& OptionOf(int32_t FormatOptions::*field);

// A value as the options dialog reads it: blanks and tabs around a decimal
// integer with an optional sign (with withWords, also one of the option's
// words), inside the option's range; nothing otherwise.
std::optional<int32_t> ParseOptionValue(const OptionSpec& option, const std::string& text,
                                        bool withWords);

// A decimal int32 with an optional sign and nothing around it.
std::optional<int32_t> ParseInt32(const std::string& text);

}  // namespace vorn
