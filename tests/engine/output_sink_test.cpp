// The run's output buffer: blank runs and texts written across the ends of
// its fast paths and of the buffer itself, CR LF mode, and a failed output.
#include <gtest/gtest.h>

#include <string>

#include "engine/output_sink.h"

namespace vorn {
namespace {

constexpr size_t kBuffer = size_t{1} << 16;

class FailingOutput final : public FormatOutput {
 public:
  bool Write(const char*, size_t length) override {
    written += length;
    return false;
  }
  size_t written = 0;
};

// Blanks after fill bytes already buffered, then a text that must follow
// them directly (the fast paths store more blanks than they count).
TEST(OutputSinkTest, BlanksAtEveryFillLevel) {
  const size_t fills[] = {0,           1,           7,           kBuffer - 289, kBuffer - 288,
                          kBuffer - 287, kBuffer - 65, kBuffer - 64, kBuffer - 17,  kBuffer - 1,
                          kBuffer};
  const size_t counts[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 255, 256, 257, kBuffer + 3};
  for (size_t fill : fills) {
    for (size_t count : counts) {
      std::string written;
      StringOutput output(written);
      {
        OutputSink sink(output, false);
        sink.Write(std::string(fill, 'x').data(), fill);
        sink.PutBlanks(count);
        sink.Write("ab", 2);
        sink.PutBlanks(count);
        sink.Put('c');
      }
      const std::string blanks(count, ' ');
      ASSERT_EQ(written, std::string(fill, 'x') + blanks + "ab" + blanks + "c")
          << "fill " << fill << " count " << count;
    }
  }
}

TEST(OutputSinkTest, CrLfModeTranslatesEveryLineFeed) {
  std::string written;
  StringOutput output(written);
  {
    OutputSink sink(output, true);
    sink.Write("a\nb\n", 4);
    sink.WritePlain("cd", 2);
    sink.Put('\n');
    sink.PutBlanks(2);
    sink.Put('e');
    // Across the buffer's end as well.
    const std::string filler(kBuffer - 1, 'x');
    sink.WritePlain(filler.data(), filler.size());
    sink.Write("\n\n", 2);
  }
  EXPECT_EQ(written, "a\r\nb\r\ncd\r\n  e" + std::string(kBuffer - 1, 'x') + "\r\n\r\n");
}

TEST(OutputSinkTest, FailedOutputTakesNoMoreBlanks) {
  FailingOutput output;
  OutputSink sink(output, false);
  sink.Write("abc", 3);
  EXPECT_FALSE(sink.Flush());
  EXPECT_EQ(output.written, 3u);
  sink.PutBlanks(10);
  sink.PutBlanks(kBuffer * 4);
  EXPECT_FALSE(sink.Flush());
  EXPECT_EQ(output.written, 3u);
}

}  // namespace
}  // namespace vorn
