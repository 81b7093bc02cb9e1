// Beautify of a 1 MB document: the editor's whole text through the temporary
// files and the engine and back into the editor (CVornView::OnBeautify), and
// the same without the editor (BeautifyText). Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "app/beautify.h"
#include "app/vorn_document.h"
#include "app/vorn_view.h"
#include "engine/engine.h"
#include "platform/message_box.h"

using namespace vorn;

namespace {

std::string Statements(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += "select a.id, b.name n" + std::to_string(i) +
            ", count(*) from alpha a, beta b where a.k = b.k and (a.x = 1 or b.y in "
            "(select y from gamma where z > 10)) group by a.id, b.name order by 2;\r\n"
            "update alpha set x = x + 1 where id = :id;\r\n"
            "insert into beta (k, name) values (1, 'it''s');\r\n";
  }
  return text;
}

// A laid-out document of about 1 MB: formatting it again gives about the same
// size, within the editor's limit of 1,048,575 characters.
const std::string& Document() {
  static const std::string document = [] {
    // Size the statement count from a small sample, then step down until the
    // laid-out text fits the editor.
    size_t sample = BeautifyText(Statements(100), 0, 0).text.size();
    int count = sample ? int(100.0 * 1000000 / double(sample)) : 0;
    std::string laidOut;
    for (; count > 0; count -= count / 50 + 1) {
      BeautifyResult r = BeautifyText(Statements(count), 0, 0);
      if (r.failure == BeautifyFailure::kNone && r.text.size() <= 1040000) {
        laidOut = std::move(r.text);
        break;
      }
    }
    return laidOut;
  }();
  return document;
}

void BM_BeautifyCore(benchmark::State& state) {
  const std::string& text = Document();
  for (auto _ : state) {
    BeautifyResult r = BeautifyText(text, 0, 0);
    if (r.failure != BeautifyFailure::kNone) {
      state.SkipWithError("Beautify failed");
      break;
    }
    benchmark::DoNotOptimize(r.text.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["doc_bytes"] = double(text.size());
}
BENCHMARK(BM_BeautifyCore)->Unit(benchmark::kMillisecond);

void BM_BeautifyEditor(benchmark::State& state) {
  const std::string& text = Document();
  vorn::DocTemplate* noTemplate = nullptr;
  // The document goes with its last view.
  auto* doc = new vorn::CVornDoc(noTemplate);
  vorn::CVornView view(doc);
  doc->AttachView(&view);
  bool failed = false;
  vorn::platform::SetMessageRecorder([&](const std::string&) { failed = true; });
  for (auto _ : state) {
    state.PauseTiming();
    view.SetText(text);
    state.ResumeTiming();
    if (!view.OnBeautify() || failed) {
      state.SkipWithError("Beautify failed");
      break;
    }
  }
  vorn::platform::SetMessageRecorder(nullptr);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
  state.counters["doc_bytes"] = double(text.size());
}
BENCHMARK(BM_BeautifyEditor)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
