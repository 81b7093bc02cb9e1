// The primitives through which the rule actions write the formatted text.
// Every character of the output passes through EmitText, EmitBlank or
// EmitNewLine, which keep engineState true.
#pragma once

#include <string_view>

namespace vorn {

// White space: blank, tab, line feed, carriage return, vertical tab, form feed.
inline bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

void EmitText(std::string_view text);
void EmitBlank();
void EnsureBlank();
void EmitBlanks(int count);
void EmitNewLine(bool force);
void EmitKeyword(std::string_view word, bool breakBefore);
void EmitToken(std::string_view token);

// In-place text routines; each returns the new length, never longer.
int ApplyKeywordCase(char* text, int length);
int StripBlanks(char* text, int length);
int CollapseBlanks(char* text, int length);
int CountChar(std::string_view text, char c);

}  // namespace vorn
