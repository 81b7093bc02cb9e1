// Matching on a thread of its own must not change a run: pure SQL formatted
// with the matching pipelined gives the same output, status texts and result
// as on one thread, across many batches, with CR LF and NUL bytes, and when
// the matching fails part of the way through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/engine.h"
#include "engine/scanner.h"
#include "tests/support/engine_run.h"
#include "tests/support/temporary_folder.h"

namespace vorn {
namespace {

using testing::Format;
using testing::ReadFile;

// The pipeline's settings for one scope (two matchers unless told: threads
// run even where the machine has one processor).
struct PipelineSettings {
  PipelineSettings(bool pipelined, size_t segmentBytes = scan::pipelineSegmentBytes,
                   int matchers = 2)
      : minBytes_(scan::pipelineMinBytes),
        segmentBytes_(scan::pipelineSegmentBytes),
        matchers_(scan::pipelineMatchingThreads) {
    scan::pipelineMinBytes = pipelined ? 0 : std::numeric_limits<int64_t>::max();
    scan::pipelineSegmentBytes = segmentBytes;
    scan::pipelineMatchingThreads = matchers;
  }
  ~PipelineSettings() {
    scan::pipelineMinBytes = minBytes_;
    scan::pipelineSegmentBytes = segmentBytes_;
    scan::pipelineMatchingThreads = matchers_;
  }

 private:
  int64_t minBytes_;
  size_t segmentBytes_;
  int matchers_;
};

testing::EngineRun FormatWithPipeline(const std::string& input, const FormatOptions& options,
                                      bool pipelined) {
  PipelineSettings settings(pipelined);
  return Format(input, options);
}

// The pure-SQL files of the corpus, one after the other, repeated to about
// bytes: several batches of the pipeline.
std::string PureSql(size_t bytes) {
  const std::filesystem::path data(VORN_TEST_DATA);
  std::string once;
  for (const char* name : {"corpus/ddl.sql", "corpus/dml.sql", "corpus/queries.sql"}) {
    once += ReadFile((data / name).string());
  }
  std::string text;
  while (text.size() < bytes) text += once;
  return text;
}

std::string WithCrLf(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// Statements, then a string that the formatting pass opens and never closes
// (the classification pass takes the first quote for one inside a string,
// the formatting pass for one inside a double-dash comment).
std::string Overflowing() {
  std::string text;
  while (text.size() < (250 << 10)) {
    text += "select a, b c, (select max(d) from u) from t where x = 'it''s' or y > 1.5e3;\n";
  }
  return text + "-- '\n'" + std::string(20000, 'x');
}

TEST(ScanPipelineTest, RunsAsOnOneThread) {
  const std::string sql = PureSql(600 << 10);
  std::string withNul = sql.substr(0, 200 << 10);
  for (size_t i = 1000; i < withNul.size(); i += 7919) withNul[i] = '\0';
  FormatOptions narrow;
  narrow.wrapLength = 20;
  narrow.keywordCase = 2;
  narrow.multiItem = 0;
  struct Case {
    const char* name;
    std::string input;
    FormatOptions options;
  };
  const Case cases[] = {
      {"corpus", sql, {}},
      {"corpus, narrow lines", sql, narrow},
      {"CR LF", WithCrLf(sql.substr(0, 300 << 10)), {}},
      {"NUL bytes", withNul, {}},
      {"byte-order mark", "\xEF\xBB\xBF" + sql.substr(0, 100 << 10), {}},
      {"overflow", Overflowing(), {}},
      {"one statement", "select a from t;\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::EngineRun one = FormatWithPipeline(c.input, c.options, false);
    const testing::EngineRun two = FormatWithPipeline(c.input, c.options, true);
    EXPECT_EQ(two.result, one.result);
    EXPECT_EQ(two.status, one.status);
    EXPECT_TRUE(two.output == one.output) << "outputs of " << one.output.size() << " and "
                                          << two.output.size() << " bytes differ";
  }
}

// Statements between long comments and strings, so that many segments open
// inside one: a quote inside a comment or a comment opener inside a string
// sets a segment's own matches off from the true ones for a long way.
std::string LongCommentsAndStrings(size_t bytes) {
  std::string text;
  for (int i = 0; text.size() < bytes; ++i) {
    for (int j = 0; j < 40; ++j) text += "select a, b from t where c = 'v" + std::to_string(j) + "';\n";
    text += "/* it's";
    for (int j = 0; j < 300; ++j) text += " a long comment, with 'quotes' and -- dashes";
    text += " */\nselect x, '";
    for (int j = 0; j < 100 + 53 * (i % 5); ++j) text += "a string with /* and -- and '' ";
    text += "' from u;\n-- don't\nupdate t set x = 1;\n";
  }
  return text;
}

// Wherever the segments are cut, and however many threads match them, the
// matches are joined into those of one scan, and the classification of a
// large input on several threads gives the answer of the pass itself.
TEST(ScanPipelineTest, SegmentsAreJoinedWhereverTheyAreCut) {
  const std::string sql = PureSql(700 << 10);
  const std::string mixed = LongCommentsAndStrings(900 << 10);
  // An embedded statement wherever it is, also across segment ends, makes
  // the input embedded SQL; one inside a comment does not.
  std::string embeddedLate = sql + "\nEXEC SQL select a into :b from t;\n";
  std::string embeddedAcross = sql;
  for (size_t at = 65000; at + 20 < embeddedAcross.size(); at += 65536 * 3 + 4099) {
    embeddedAcross.insert(at, " exec  sql ");
  }
  std::string names;  // no keyword phrase: no SQL
  while (names.size() < (500 << 10)) names += "alpha beta, gamma (delta) 'select x' ";
  const std::string overflowing = sql + "/* " + std::string(20000, 'c');
  // Found by the fuzzer: a second look that met its first one where a match
  // of the first ended before the gap it had reached (no SQL in truth).
  std::string rejoined;
  const std::string piece =
      ReadFile((std::filesystem::path(VORN_TEST_DATA) / "pipeline/rejoined-look.txt").string());
  while (rejoined.size() < (200 << 10)) rejoined += piece;
  struct Case {
    const char* name;
    const std::string& input;
    int result;
  };
  const Case inputs[] = {
      {"corpus", sql, kFormatDone},
      {"long comments and strings", mixed, kFormatDone},
      {"embedded statement at the end", embeddedLate, kFormatDone},
      {"embedded statements across segment ends", embeddedAcross, kFormatDone},
      {"embedded statement in a comment", "/* EXEC SQL */" + sql, kFormatDone},
      {"no SQL", names, kNoSqlFound},
      {"comment over the scanner's reach", overflowing, kScannerOverflow},
      {"a second look meeting the first", rejoined, kNoSqlFound},
  };
  for (const Case& c : inputs) {
    const testing::EngineRun one = FormatWithPipeline(c.input, {}, false);
    ASSERT_EQ(one.result, c.result) << c.name;
    // 1 is raised to the smallest segment there is.
    for (size_t segmentBytes : {size_t{1}, size_t{100003}}) {
      for (int matchers : {1, 3}) {
        SCOPED_TRACE(std::string(c.name) + ", segments of " + std::to_string(segmentBytes) +
                     ", matchers " + std::to_string(matchers));
        PipelineSettings settings(true, segmentBytes, matchers);
        const testing::EngineRun many = Format(c.input, FormatOptions{});
        EXPECT_EQ(many.result, one.result);
        EXPECT_EQ(many.status, one.status);
        EXPECT_TRUE(many.output == one.output) << "outputs of " << one.output.size() << " and "
                                               << many.output.size() << " bytes differ";
      }
    }
  }
}

TEST(ScanPipelineTest, OverflowIsReportedAfterTheMatchesBeforeIt) {
  const std::string input = Overflowing();
  const testing::EngineRun run = FormatWithPipeline(input, {}, true);
  EXPECT_EQ(run.result, kScannerOverflow);
  ASSERT_FALSE(run.status.empty());
  EXPECT_EQ(run.status.back(),
            "input buffer overflow, can't enlarge buffer because scanner uses REJECT");
  EXPECT_GT(run.output.size(), size_t{200} << 10);
}

// Serves text; once it has been read to its end (the classification pass),
// a later pass fails when it reaches failAt.
class FailingFormattingPass final : public ScanInput {
 public:
  FailingFormattingPass(std::string text, size_t failAt)
      : text_(std::move(text)), failAt_(failAt) {}
  size_t Read(char* dst, size_t max) override {
    size_t end = text_.size();
    if (readToEnd_) end = failAt_;
    if (position_ >= end) {
      failed_ = readToEnd_;
      if (!readToEnd_) readToEnd_ = true;
      return 0;
    }
    const size_t n = std::min(max, end - position_);
    std::memcpy(dst, text_.data() + position_, n);
    position_ += n;
    return n;
  }
  bool Failed() const override { return failed_; }
  void Rewind() override {
    position_ = 0;
    failed_ = false;
  }
  int64_t SizeHint() const override { return static_cast<int64_t>(text_.size()); }

 private:
  std::string text_;
  size_t failAt_;
  size_t position_ = 0;
  bool readToEnd_ = false;
  bool failed_ = false;
};

TEST(ScanPipelineTest, ReadFailureEndsTheRunAsOnOneThread) {
  const std::string sql = PureSql(400 << 10);
  std::string outputs[2];
  FormatResult results[2];
  for (int pipelined = 0; pipelined < 2; ++pipelined) {
    PipelineSettings settings(pipelined, 1);
    FailingFormattingPass input(sql, 300 << 10);
    StringOutput output(outputs[pipelined]);
    results[pipelined] = vorn::Format(FormatRequest{}, input, output);
  }
  EXPECT_EQ(results[0].code, kScannerReadFailed);
  EXPECT_EQ(results[1].code, results[0].code);
  ASSERT_EQ(results[1].messages.size(), results[0].messages.size());
  for (size_t i = 0; i < results[0].messages.size(); ++i) {
    EXPECT_EQ(results[1].messages[i].text, results[0].messages[i].text);
  }
  EXPECT_GT(outputs[0].size(), size_t{200} << 10);
  EXPECT_TRUE(outputs[1] == outputs[0]);
}

}  // namespace
}  // namespace vorn
