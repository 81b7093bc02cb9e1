// Scanner throughput: tokens cut from the corpus named by VORN_BENCH_CORPUS
// (bench/make-corpus.sh) and from a generated text in memory, in SQL (rule
// 23's rejection test included, as the scanner applies it); and the cost of
// compiling the rule table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/rule_compiler.h"
#include "engine/rule_actions.h"
#include "engine/rules.h"
#include "engine/scanner.h"
#include "tests/engine/test_inputs.h"

namespace {

// Counts the tokens of one whole pass in SQL, or gives -1 when the run ends with anything but 0.
// The action answers 0 at the end of input, which ends the run, so that last match is not counted.
int64_t CountTokens(vorn::ScanInput& input) {
  int64_t tokenCount = 0;
  auto count = [&tokenCount](vorn::Rule rule) {
    if (vorn::IsEndOfInput(rule)) return 0;
    ++tokenCount;
    return vorn::scan::kContinue;
  };
  // RunScanner takes no input: it works on the scanner's shared state, so both the input and the
  // start condition are set anew for each count.
  vorn::scan::RestartScanner(&input);
  vorn::scan::SetStartCondition(vorn::SQL);
  int result = vorn::scan::RunScanner(vorn::scan::ActionOf(count));
  return result == 0 ? tokenCount : -1;
}

void BM_ScanCorpus(benchmark::State& state) {
  const char* corpus = std::getenv("VORN_BENCH_CORPUS");
  if (!corpus || !std::filesystem::exists(corpus)) {
    state.SkipWithError("set VORN_BENCH_CORPUS to a corpus file (bench/make-corpus.sh)");
    return;
  }
  const auto bytes = std::filesystem::file_size(corpus);
  int64_t tokens = 0;
  for (auto _ : state) {
    FILE* file = std::fopen(corpus, "rb");
    vorn::FileInput input(file);
    tokens = CountTokens(input);
    std::fclose(file);
    benchmark::DoNotOptimize(tokens);
  }
  // tokens is overwritten by each iteration, not summed, so the counter shows the count of one
  // pass, or -1 when the last one failed.
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_ScanCorpus)->Unit(benchmark::kMillisecond);

std::string GeneratedSql() {
  std::string text;
  // The size is tested before each append, so the text ends with a whole statement just past 8 MiB
  // (8u << 20 is 8,388,608 bytes). The running number gives each statement an alias of its own:
  // customer0, customer1 and so on.
  for (int i = 0; text.size() < (8u << 20); ++i) {
    text += "SELECT DISTINCT o.id, c.name customer" + std::to_string(i) +
            ", sum(l.qty * l.price) total FROM orders o, customers c, lines l\n"
            "WHERE o.cust = c.id AND l.ord = o.id(+) AND o.placed >= :since\n"
            "  AND c.name NOT LIKE 'test%' /* skip test accounts */\n"
            "GROUP BY o.id, c.name HAVING count(*) > 1.5e3 ORDER BY 3 DESC;\n";
  }
  return text;
}

void BM_ScanGenerated(benchmark::State& state) {
  // Built on the first call and kept, as the library may call the function several times while it
  // settles the iteration count.
  static const std::string text = GeneratedSql();
  int64_t tokens = 0;
  for (auto _ : state) {
    vorn::testing::StringScanInput input(text);
    tokens = CountTokens(input);
    benchmark::DoNotOptimize(tokens);
  }
  state.counters["tokens"] = static_cast<double>(tokens);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanGenerated)->Unit(benchmark::kMillisecond);

void BM_CompileRules(benchmark::State& state) {
  for (auto _ : state) {
    vorn::Automaton automaton = vorn::CompileRules(vorn::ScanRules(), vorn::PatternMacros());
    benchmark::DoNotOptimize(automaton.stateCount);
  }
}
BENCHMARK(BM_CompileRules)->Unit(benchmark::kMillisecond);

}  // namespace

// The two passes of a pure-SQL run apart: the classification pass (silent
// rules passed over, as in a run) and the SQL matching that the formatting
// pass's matching thread does, both over the corpus file.
template <typename Pass>
void ScanCorpusFile(benchmark::State& state, Pass pass) {
  const char* corpus = std::getenv("VORN_BENCH_CORPUS");
  if (!corpus || !std::filesystem::exists(corpus)) {
    state.SkipWithError("set VORN_BENCH_CORPUS to a corpus file (bench/make-corpus.sh)");
    return;
  }
  const auto bytes = std::filesystem::file_size(corpus);
  for (auto _ : state) {
    FILE* file = std::fopen(corpus, "rb");
    vorn::FileInput input(file);
    // The pass gets no argument: it finds the input set here through the scanner's shared state,
    // and chooses its own start condition.
    vorn::scan::RestartScanner(&input);
    const int result = pass();
    std::fclose(file);
    if (result != 0) state.SkipWithError("the pass failed");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_ClassifyCorpus(benchmark::State& state) {
  ScanCorpusFile(state, [] {
    auto onMatch = [](vorn::Rule rule) {
      return vorn::IsEndOfInput(rule) ? 0 : vorn::scan::kContinue;
    };
    vorn::scan::SetStartCondition(vorn::DETECT);
    return vorn::scan::RunScanner(vorn::scan::ActionOf(onMatch), vorn::kSilentRules,
                                  vorn::kJoinedRules);
  });
}
BENCHMARK(BM_ClassifyCorpus)->Unit(benchmark::kMillisecond);

void BM_RecordCorpus(benchmark::State& state) {
  ScanCorpusFile(state, [] {
    // static, so that the flush lambda can name the buffer without capturing it.
    static uint32_t matches[1 << 14];
    vorn::scan::MatchRecorder recorder;
    recorder.next = matches;
    recorder.end = matches + (1 << 14);
    // The recorded matches are thrown away: next goes back to the start, so 16,384 entries serve a
    // corpus of any size.
    recorder.flush = [](vorn::scan::MatchRecorder& r) {
      r.next = matches;
      r.covered = 0;
      return vorn::scan::kContinue;
    };
    vorn::scan::SetStartCondition(vorn::SQL);
    return vorn::scan::RecordMatches(recorder, vorn::kSilentRules, vorn::kJoinedRules);
  });
}
BENCHMARK(BM_RecordCorpus)->Unit(benchmark::kMillisecond);

// The classification's look at the corpus on several threads (what a large
// input gets in place of the pass itself).
void BM_LookAtCorpus(benchmark::State& state) {
  ScanCorpusFile(state, [] {
    const int64_t saved = vorn::scan::pipelineMinBytes;
    // With 0 a small corpus qualifies for the threads too. The old value is put back below because
    // the other benchmarks share this variable.
    vorn::scan::pipelineMinBytes = 0;
    vorn::RuleSet matched = 0;
    vorn::scan::scanInput->Rewind();
    const bool told = vorn::scan::LookInParallel(
        *vorn::scan::scanInput, vorn::DETECT,
        vorn::Rules({vorn::Rule::kDetectSpace, vorn::Rule::kDetectOther}),
        vorn::Rules({vorn::Rule::kDetectExecSql}), matched);
    vorn::scan::pipelineMinBytes = saved;
    // ScanCorpusFile takes anything but 0 as a failed pass, so true is turned into 0.
    return told ? 0 : 1;
  });
}
// Real time, since the work is spread over threads whose processor time the main thread's clock
// would not show.
BENCHMARK(BM_LookAtCorpus)->Unit(benchmark::kMillisecond)->UseRealTime();
