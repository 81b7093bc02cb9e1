// Driver of the differential check (differential.sh): formats one input under
// options given as key=value arguments and reports every status text and the
// result on standard error, so that two builds of the engine can be compared
// byte for byte on output and messages.
//
//   vorn_diff_driver [key=value ...] INPUT OUTPUT
//
// Keys: the FormatOptions fields by name (alignment, wrapLines, ...), plus
//   runs=N    format N times in one process (output k > 1 goes to OUTPUT.k),
//             which shows state left over from an earlier run
//   column=N  the start column of each run
//   mode=dump write the token dump of the input instead of formatting it
// Exit status: 0 when every run returned 0, else 1; 3 for a bad argument.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/scanner.h"

namespace {

struct Field {
  const char* name;
  int32_t vorn::FormatOptions::*member;
};

constexpr Field kFields[] = {
    {"alignment", &vorn::FormatOptions::alignment},
    {"wrapLines", &vorn::FormatOptions::wrapLines},
    {"wrapLength", &vorn::FormatOptions::wrapLength},
    {"multiItem", &vorn::FormatOptions::multiItem},
    {"newLineOnSelect", &vorn::FormatOptions::newLineOnSelect},
    {"newLineAfterSelect", &vorn::FormatOptions::newLineAfterSelect},
    {"interval", &vorn::FormatOptions::interval},
    {"andOrPosition", &vorn::FormatOptions::andOrPosition},
    {"startIndent", &vorn::FormatOptions::startIndent},
    {"keywordCase", &vorn::FormatOptions::keywordCase},
    {"tabWidth", &vorn::FormatOptions::tabWidth},
    {"matchParenthesis", &vorn::FormatOptions::matchParenthesis},
};

}  // namespace

int main(int argc, char** argv) {
  vorn::FormatOptions options;
  int runs = 1;
  int column = 0;
  bool dump = false;
  const char* paths[2] = {nullptr, nullptr};
  int pathCount = 0;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    size_t eq = arg.find('=');
    if (eq == std::string_view::npos) {
      if (pathCount == 2) {
        std::fprintf(stderr, "too many paths\n");
        return 3;
      }
      paths[pathCount++] = argv[i];
      continue;
    }
    std::string_view key = arg.substr(0, eq);
    const char* value = argv[i] + eq + 1;
    int number = std::atoi(value);
    if (key == "runs") {
      runs = number;
    } else if (key == "column") {
      column = number;
    } else if (key == "mode") {
      dump = std::strcmp(value, "dump") == 0;
    } else {
      bool known = false;
      for (const Field& f : kFields) {
        if (key == f.name) {
          options.*f.member = number;
          known = true;
        }
      }
      if (!known) {
        std::fprintf(stderr, "unknown key %.*s\n", static_cast<int>(key.size()), key.data());
        return 3;
      }
    }
  }
  if (pathCount != 2) {
    std::fprintf(stderr, "usage: vorn_diff_driver [key=value ...] INPUT OUTPUT\n");
    return 3;
  }

  vorn::SetStatusSink([](const char* text) {
    std::fputs("status: ", stderr);
    std::fputs(text, stderr);
    std::fputs("|\n", stderr);
  });
  bool allDone = true;
  for (int run = 1; run <= runs; ++run) {
    std::string output(paths[1]);
    if (run > 1) {
      output.append(".");
      output.append(std::to_string(run));
    }
    int result;
    if (dump) {
      FILE* in = std::fopen(paths[0], "rb");
      FILE* out = std::fopen(output.c_str(), "wb");
      if (!in || !out) {
        std::fprintf(stderr, "cannot open %s or %s\n", paths[0], output.c_str());
        return 3;
      }
      vorn::FileInput input(in);
      result = vorn::DumpTokens(input, out);
      std::fclose(in);
      std::fclose(out);
    } else {
      // A run leaves startIndent as EXEC SQL set it, and the next run starts
      // from that: what a later run sees of it is part of what is compared.
      vorn::FormatRequest request;
      request.options = options;
      request.startColumn = column;
      request.onStatus = vorn::ShowStatusMessage;
      const vorn::FormatResult r = vorn::FormatFile(request, paths[0], output.c_str());
      options.startIndent = r.startIndent;
      result = r.code;
    }
    std::fprintf(stderr, "run %d result %d\n", run, result);
    if (result != 0) allDone = false;
  }
  return allDone ? 0 : 1;
}
