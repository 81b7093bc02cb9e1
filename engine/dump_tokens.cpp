// DumpTokens: the token stream of an input in SQL, one line per token.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/rules.h"
#include "engine/scanner.h"

namespace vorn {

namespace {

// Lines are gathered in one block per call and written when it fills.
struct DumpBuffer {
  static constexpr size_t kSize = 1 << 16;
  // The longest line piece written without a check: one escaped byte.
  static constexpr size_t kMaxPiece = 4;
  FILE* out = nullptr;
  std::unique_ptr<char[]> chars{new char[kSize]};
  size_t used = 0;

  void Flush() {
    std::fwrite(chars.get(), 1, used, out);
    used = 0;
  }
  void Reserve(size_t n) {
    if (used + n > kSize) Flush();
  }
};

// "rule<TAB>text\n", the text's backslashes, line ends, tabs and the bytes
// outside 0x20-0x7E escaped.
void WriteTokenLine(DumpBuffer& b, int rule, const char* text, int length) {
  static constexpr char kHex[] = "0123456789abcdef";
  b.Reserve(4);
  char* p = b.chars.get() + b.used;
  if (rule >= 10) *p++ = static_cast<char>('0' + rule / 10);
  *p++ = static_cast<char>('0' + rule % 10);
  *p++ = '\t';
  b.used = static_cast<size_t>(p - b.chars.get());
  for (int i = 0; i < length; ++i) {
    b.Reserve(DumpBuffer::kMaxPiece);
    char* q = b.chars.get() + b.used;
    unsigned char c = static_cast<unsigned char>(text[i]);
    char escape = c == '\\' ? '\\' : c == '\n' ? 'n' : c == '\r' ? 'r' : c == '\t' ? 't' : 0;
    if (escape) {
      *q++ = '\\';
      *q++ = escape;
    } else if (c < 0x20 || c > 0x7E) {
      *q++ = '\\';
      *q++ = 'x';
      *q++ = kHex[c >> 4];
      *q++ = kHex[c & 15];
    } else {
      *q++ = static_cast<char>(c);
    }
    b.used = static_cast<size_t>(q - b.chars.get());
  }
  b.Reserve(1);
  b.chars[b.used++] = '\n';
}

}  // namespace

int DumpTokens(ScanInput& input, FILE* out) {
  ScanInput* savedInput = scan::scanInput;
  int savedCondition = scan::CurrentStartCondition();
  DumpBuffer buffer;
  buffer.out = out;
  auto dump = [&buffer](Rule rule) {
    if (IsEndOfInput(rule)) return 0;
    WriteTokenLine(buffer, RuleNumber(rule), scan::tokenText, scan::tokenLength);
    return scan::kContinue;
  };
  scan::RestartScanner(&input);
  scan::SetStartCondition(SQL);
  scan::Action action = scan::ActionOf(dump);
  action.failed = [](void*, StatusKind why) { ShowStatus(std::string(StatusText(why)).c_str()); };
  int result = scan::RunScanner(action);
  buffer.Flush();
  scan::SetStartCondition(savedCondition);
  scan::scanInput = savedInput;
  return result;
}

}  // namespace vorn
