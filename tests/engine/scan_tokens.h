// Tokens as the scanner hands them to the actions, printed with their bytes
// made visible, for the scanner tests.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "engine/rules.h"

namespace vorn {

inline std::ostream& operator<<(std::ostream& os, Rule rule) {
  return os << RuleNumber(rule) << " " << RuleName(rule);
}

}  // namespace vorn

namespace vorn::testing {

// Line ends and tabs escaped, bytes outside 0x20-0x7E as \xhh.
inline std::string VisibleBytes(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c > 0x7E) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

struct Token {
  Rule rule;
  std::string text;
  friend bool operator==(const Token&, const Token&) = default;
  friend std::ostream& operator<<(std::ostream& os, const Token& t) {
    return os << t.rule << " \xC2\xAB" << VisibleBytes(t.text) << "\xC2\xBB";
  }
};

using Tokens = std::vector<Token>;

}  // namespace vorn::testing
