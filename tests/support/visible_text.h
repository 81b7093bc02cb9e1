// Expected texts written line by line, and a comparison that prints both
// sides with blanks, line ends and tabs made visible.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace vorn::testing {

// Blanks made visible, line by line, for failure messages.
inline std::string Visible(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == ' ') shown += "\xC2\xB7";
    else if (c == '\n') shown += "\xE2\x8F\x8E\n";
    else if (c == '\r') shown += "\\r";
    else if (c == '\t') shown += "\\t";
    else shown += c;
  }
  return shown;
}

// Lines that each end with a line feed.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) (text += line) += '\n';
  return text;
}

inline ::testing::AssertionResult SameText(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\nexpected:\n" << Visible(expected) << "\nactual:\n"
                                       << Visible(actual);
}

}  // namespace vorn::testing
