// Runs FormatFile over a text through temporary files and records the status
// texts, for table-driven engine tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace vorn::testing {

struct FormatRun {
  int result = 0;
  std::string output;
  std::vector<std::string> status;
};

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorn-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Formats input under options (formatOptions is restored afterwards).
inline FormatRun Format(const std::string& input, const FormatOptions& options = {},
                        int presetColumn = 0) {
  TempDir dir;
  const std::string in = dir.File("in.sql"), out = dir.File("out.sql");
  WriteFile(in, input);
  FormatRun run;
  const FormatOptions saved = formatOptions;
  formatOptions = options;
  engineState.column = presetColumn;
  StatusSink previous = SetStatusSink([&](const char* t) { run.status.emplace_back(t); });
  run.result = FormatFile(in.c_str(), out.c_str());
  SetStatusSink(std::move(previous));
  formatOptions = saved;
  run.output = ReadFile(out);
  return run;
}

// Blanks made visible, line by line, for failure messages.
inline std::string Visible(const std::string& text) {
  std::string shown;
  for (char c : text) {
    if (c == ' ') shown += "\xC2\xB7";
    else if (c == '\n') shown += "\xE2\x8F\x8E\n";
    else if (c == '\r') shown += "\\r";
    else if (c == '\t') shown += "\\t";
    else shown += c;
  }
  return shown;
}

// Lines that each end with a line feed.
inline std::string Lines(std::initializer_list<const char*> lines) {
  std::string text;
  for (const char* line : lines) (text += line) += '\n';
  return text;
}

inline ::testing::AssertionResult SameText(const std::string& expected, const std::string& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\nexpected:\n" << Visible(expected) << "\nactual:\n"
                                       << Visible(actual);
}

}  // namespace vorn::testing
