// DumpTokens: the token stream of an input in SQL, one line per token.
#include <cstdio>

#include "engine/rules.h"
#include "engine/scanner.h"

namespace vorn {

namespace {

thread_local FILE* dumpOutput = nullptr;

// Writes "rule<TAB>text\n" with the text's control and non-ASCII bytes
// escaped, through a small buffer so that long tokens need no allocation.
void WriteTokenLine(FILE* out, int rule, const char* text, int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  char line[1024];
  int used = std::snprintf(line, sizeof line, "%d\t", rule);
  for (int i = 0; i < length; ++i) {
    if (used > static_cast<int>(sizeof line) - 8) {
      std::fwrite(line, 1, static_cast<size_t>(used), out);
      used = 0;
    }
    unsigned char c = static_cast<unsigned char>(text[i]);
    char escape = c == '\\' ? '\\' : c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\t' ? 't' : 0;
    if (escape) {
      line[used++] = '\\';
      line[used++] = escape;
    } else if (c < 0x20 || c > 0x7E) {
      line[used++] = '\\';
      line[used++] = 'x';
      line[used++] = kHex[c >> 4];
      line[used++] = kHex[c & 15];
    } else {
      line[used++] = static_cast<char>(c);
    }
  }
  line[used++] = '\n';
  std::fwrite(line, 1, static_cast<size_t>(used), out);
}

int DumpAction(int actionNumber) {
  if (actionNumber >= scan::kEndOfInputAction) return 0;
  if (actionNumber == kRuleAliasedItem &&
      IsRejectedAliasedItem(scan::tokenText, scan::tokenLength)) {
    return scan::kReject;
  }
  WriteTokenLine(dumpOutput, actionNumber, scan::tokenText, scan::tokenLength);
  return scan::kContinue;
}

}  // namespace

int DumpTokens(ScanInput& input, FILE* out) {
  ScanInput* savedInput = scan::scanInput;
  int savedCondition = scan::CurrentStartCondition();
  FILE* savedOutput = dumpOutput;
  dumpOutput = out;
  scan::RestartScanner(&input);
  scan::SetStartCondition(SQL);
  int result = scan::RunScanner(DumpAction);
  dumpOutput = savedOutput;
  scan::SetStartCondition(savedCondition);
  scan::scanInput = savedInput;
  return result;
}

}  // namespace vorn
