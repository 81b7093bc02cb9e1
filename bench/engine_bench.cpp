// Whole-engine throughput: FormatFile from a file to /dev/null, on the corpus
// named by VORN_BENCH_CORPUS, on a generated mix of statements and on one
// short statement. The large texts run twice: with the matching on a thread
// of its own (/1, what a large pure-SQL input gets) and on one thread (/0).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/engine.h"
#include "engine/scanner.h"

namespace {

std::string GeneratedText() {
  std::string text;
  for (int i = 0; text.size() < (8u << 20); ++i) {
    text += "select a.id, b.name n" + std::to_string(i) +
            ", count(*) from alpha a, beta b where a.k = b.k and (a.x = 1 or b.y in "
            "(select y from gamma where z > 10)) group by a.id, b.name order by 2;\n"
            "update alpha set x = x + 1 where id = :id;\n"
            "insert into beta (k, name) values (1, 'it''s');\n";
  }
  return text;
}

std::string WriteTemp(const std::string& text) {
  std::string path = (std::filesystem::temp_directory_path() / "vorn-bench-XXXXXX").string();
  int fd = mkstemp(path.data());
  if (fd < 0) return {};
  FILE* f = fdopen(fd, "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
  return path;
}

// oneThread: the matching never gets a thread of its own.
void RunFormat(benchmark::State& state, const std::string& path, bool oneThread = false) {
  const auto bytes = std::filesystem::file_size(path);
  const int64_t saved = vorn::scan::pipelineMinBytes;
  if (oneThread) vorn::scan::pipelineMinBytes = std::numeric_limits<int64_t>::max();
  for (auto _ : state) {
    int result = vorn::FormatFile(path.c_str(), "/dev/null");
    benchmark::DoNotOptimize(result);
  }
  vorn::scan::pipelineMinBytes = saved;
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

struct TempText {
  explicit TempText(const std::string& text) : path(WriteTemp(text)) {}
  ~TempText() { std::remove(path.c_str()); }
  std::string path;
};

void BM_FormatGenerated(benchmark::State& state) {
  static const TempText text(GeneratedText());
  RunFormat(state, text.path, state.range(0) == 0);
}
BENCHMARK(BM_FormatGenerated)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One short statement, as an editor's Beautify of a selection or a batch of
// small files gives it: what a run costs besides its text.
void BM_FormatShortText(benchmark::State& state) {
  static const TempText text("select a, b from t where x = 1;\n");
  RunFormat(state, text.path);
}
BENCHMARK(BM_FormatShortText)->Unit(benchmark::kMicrosecond);

void BM_FormatCorpus(benchmark::State& state) {
  const char* corpus = std::getenv("VORN_BENCH_CORPUS");
  if (!corpus || !std::filesystem::exists(corpus)) {
    state.SkipWithError("set VORN_BENCH_CORPUS to a corpus file (bench/make-corpus.sh)");
    return;
  }
  RunFormat(state, corpus, state.range(0) == 0);
}
BENCHMARK(BM_FormatCorpus)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
