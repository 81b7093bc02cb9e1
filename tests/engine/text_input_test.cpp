// TextInput over a file: block reads, CR LF read as LF across block
// boundaries, a byte-order mark passed over, rewinding.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/scanner.h"

namespace vorn {
namespace {

std::string ReadAll(ScanInput& input, size_t block) {
  std::string text;
  char buffer[64];
  for (;;) {
    size_t n = input.Read(buffer, block);
    EXPECT_LE(n, block);
    if (n == 0) return text;
    text.append(buffer, n);
  }
}

FILE* FileWith(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

TEST(TextInputTest, CrLfReadsAsLfInEveryBlockSize) {
  struct Case {
    std::string raw;
    std::string translated;
  } cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"\r\n\r\n\r\n", "\n\n\n"},
      {"a\rb", "a\rb"},          // a lone CR stays
      {"ab\r", "ab\r"},          // so does a CR at the end of the file
      {"\r\r\n\r", "\r\n\r"},
      {"x\n\ry\r\r", "x\n\ry\r\r"},
      {"", ""},
  };
  for (const Case& c : cases) {
    for (size_t block : {1, 2, 3, 4, 5, 8192}) {
      SCOPED_TRACE(testing::Message() << "block " << block << " raw " << c.raw.size());
      FILE* file = FileWith(c.raw);
      FileInput raw(file);
      TextInput translating(raw, true);
      EXPECT_EQ(ReadAll(translating, block), c.translated);
      EXPECT_FALSE(translating.Failed());
      std::fclose(file);

      file = FileWith(c.raw);
      FileInput rawAgain(file);
      TextInput plain(rawAgain, false);
      EXPECT_EQ(ReadAll(plain, block), c.raw);
      std::fclose(file);
    }
  }
}

TEST(TextInputTest, RewindReadsFromTheStartAgain) {
  FILE* file = FileWith("a\r\nb\r");
  FileInput raw(file);
  TextInput input(raw, true);
  char buffer[8];
  ASSERT_EQ(input.Read(buffer, 1), 1u);  // "a"
  ASSERT_EQ(input.Read(buffer, 1), 1u);  // a CR that ends a block looks ahead
  EXPECT_EQ(buffer[0], '\n');
  input.Rewind();
  EXPECT_EQ(ReadAll(input, 3), "a\nb\r");
  EXPECT_EQ(ReadAll(input, 3), "");
  input.Rewind();
  EXPECT_EQ(ReadAll(input, 8), "a\nb\r");
  std::fclose(file);

  // The skipped head (a byte-order mark) is passed over after each rewind,
  // and a byte read ahead after a CR is not lost to it.
  file = FileWith("\xEF\xBB\xBF\rx\r\n");
  FileInput marked(file);
  TextInput skipping(marked, true, 3);
  ASSERT_EQ(skipping.Read(buffer, 1), 1u);  // the CR, with "x" read ahead
  EXPECT_EQ(buffer[0], '\r');
  EXPECT_EQ(ReadAll(skipping, 2), "x\n");
  skipping.Rewind();
  EXPECT_EQ(ReadAll(skipping, 1), "\rx\n");
  std::fclose(file);
}

TEST(TextInputTest, ReadErrorSetsFailed) {
  FILE* file = std::fopen("/dev/null", "w");  // reading a write-only stream fails
  ASSERT_NE(file, nullptr);
  FileInput raw(file);
  TextInput input(raw, false);
  char buffer[8];
  EXPECT_EQ(input.Read(buffer, sizeof buffer), 0u);
  EXPECT_TRUE(input.Failed());
  input.Rewind();
  EXPECT_FALSE(input.Failed());
  std::fclose(file);
}

}  // namespace
}  // namespace vorn
