// FileScanInput: block reads, CR LF read as LF across block boundaries,
// rewinding.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/scanner.h"

namespace vorn {
namespace {

// Checks that FileScanInput delivers a file's bytes in blocks of the size asked for, and turns CR
// LF into LF only when built with true. FileWith puts the bytes into a temporary file, and ReadAll
// drains the input until Read returns 0. The tests close each FILE themselves, after the last read
// through it.
std::string ReadAll(FileScanInput& input, size_t block) {
  std::string text;
  char buffer[64];
  for (;;) {
    size_t n = input.Read(buffer, block);
    EXPECT_LE(n, block);
    if (n == 0) return text;
    text.append(buffer, n);
  }
}

// The rewind is needed twice over: the position stands behind the bytes just written, and a stream
// must be repositioned between writing and reading.
FILE* FileWith(const std::string& bytes) {
  FILE* file = std::tmpfile();
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  return file;
}

TEST(FileScanInputTest, CrLfReadsAsLfInEveryBlockSize) {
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
    // Block 1 makes every CR the last byte of its block, so the LF has to be looked for beyond it;
    // 8192 exceeds every text here.
    for (size_t block : {1, 2, 3, 4, 5, 8192}) {
      SCOPED_TRACE(testing::Message() << "block " << block << " raw " << c.raw.size());
      FILE* file = FileWith(c.raw);
      FileScanInput translating(file, true);
      EXPECT_EQ(ReadAll(translating, block), c.translated);
      EXPECT_FALSE(translating.Failed());
      std::fclose(file);

      file = FileWith(c.raw);
      FileScanInput plain(file, false);
      EXPECT_EQ(ReadAll(plain, block), c.raw);
      std::fclose(file);
    }
  }
}

TEST(FileScanInputTest, RewindReadsFromTheStartAgain) {
  FILE* file = FileWith("a\r\nb\r");
  FileScanInput input(file, true);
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
}

TEST(FileScanInputTest, ReadErrorSetsFailed) {
  FILE* file = std::fopen("/dev/null", "w");  // reading a write-only stream fails
  ASSERT_NE(file, nullptr);
  FileScanInput input(file, false);
  char buffer[8];
  // A failed read returns 0 just as the end of the file does; only Failed tells the two apart.
  EXPECT_EQ(input.Read(buffer, sizeof buffer), 0u);
  EXPECT_TRUE(input.Failed());
  input.Rewind();
  EXPECT_FALSE(input.Failed());
  std::fclose(file);
}

}  // namespace
}  // namespace vorn
