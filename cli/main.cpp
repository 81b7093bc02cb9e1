// Placeholder entry until the full command line lands.
#include <cstdio>
#include <cstring>

#include "engine/engine.h"
#include "engine/scanner.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--dump-tokens") == 0) {
    FILE* f = std::fopen(argv[2], "rb");
    if (!f) { std::perror(argv[2]); return 2; }
    vorn::FileScanInput in(f, false);
    int r = vorn::DumpTokens(in, stdout);
    std::fclose(f);
    return r == 0 ? 0 : 2;
  }
  if (argc == 4 && std::strcmp(argv[2], "-o") == 0) {
    vorn::SetStatusSink([](const char* t) { std::fputs(t, stderr); });
    int r = vorn::FormatFile(argv[1], argv[3]);
    return r == 0 || r == vorn::kNoSqlFound ? 0 : 2;
  }
  std::fprintf(stderr, "usage: vorn-format --dump-tokens FILE | INPUT -o OUTPUT\n");
  return 2;
}
