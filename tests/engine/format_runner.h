// Formats a text in memory and records the status texts, for table-driven
// engine tests; temporary folders and files for the tests of files.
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

// Formats input as request asks.
inline FormatRun Format(const std::string& input, const FormatRequest& request) {
  FormattedText formatted = FormatText(request, input);
  FormatRun run;
  run.result = formatted.code;
  run.output = std::move(formatted.text);
  for (const StatusMessage& m : formatted.messages) run.status.push_back(m.text);
  return run;
}

// Formats input under options from startColumn.
inline FormatRun Format(const std::string& input, const FormatOptions& options = {},
                        int startColumn = 0) {
  return Format(input, FormatRequest{.options = options, .startColumn = startColumn});
}

// formatOptions and the status sink of this thread, as they were before, when
// the scope ends: for the tests of the entry that reads and writes them.
class SavedEngineGlobals {
 public:
  SavedEngineGlobals() : options_(formatOptions), sink_(SetStatusSink(nullptr)) {
    SetStatusSink(sink_);
  }
  ~SavedEngineGlobals() {
    formatOptions = options_;
    SetStatusSink(std::move(sink_));
  }
  SavedEngineGlobals(const SavedEngineGlobals&) = delete;
  SavedEngineGlobals& operator=(const SavedEngineGlobals&) = delete;

 private:
  FormatOptions options_;
  StatusSink sink_;
};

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
