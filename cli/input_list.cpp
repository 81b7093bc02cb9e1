#include "cli/input_list.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <system_error>

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

class Collector {
 public:
  Collector(const CommandLine& line, std::vector<std::string>& errors)
      : line_(line), errors_(errors) {}

  void Add(const std::string& path) {
    if (path == "-") {
      if (!stdinSeen_) inputs_.push_back({"", true});
      stdinSeen_ = true;
      return;
    }
    std::error_code ec;
    if (line_.recursive && fs::is_directory(path, ec)) {
      Walk(path);
      return;
    }
    AddFile(path);
  }

  std::vector<Input> Take() { return std::move(inputs_); }

 private:
  void AddFile(const std::string& path) {
    // The same file twice would be formatted twice, in place even at once.
    std::error_code ec;
    fs::path key = fs::weakly_canonical(path, ec);
    if (ec) key = fs::absolute(path, ec).lexically_normal();
    if (!seen_.insert(key.string()).second) return;
    inputs_.push_back({path, false});
  }

  // Sorted by name, so that every run takes the files in the same order;
  // links to directories are not followed.
  void Walk(const fs::path& dir) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
      entries.push_back(*it);
    if (ec) {
      errors_.push_back(dir.string() + ": cannot list the folder: " + ec.message());
      return;
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    for (const fs::directory_entry& e : entries) {
      std::error_code sec;
      if (e.is_symlink(sec) ? false : e.is_directory(sec)) {
        Walk(e.path());
      } else if (e.is_regular_file(sec) && HasExtension(e.path().filename().string(), line_.extensions)) {
        AddFile(e.path().string());
      }
    }
  }

  const CommandLine& line_;
  std::vector<std::string>& errors_;
  std::vector<Input> inputs_;
  std::set<std::string> seen_;
  bool stdinSeen_ = false;
};

}  // namespace

bool HasExtension(const std::string& name, const std::vector<std::string>& extensions) {
  for (const std::string& ext : extensions) {
    if (name.size() < ext.size()) continue;
    if (std::equal(ext.begin(), ext.end(), name.end() - static_cast<long>(ext.size()),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                               std::tolower(static_cast<unsigned char>(b)); }))
      return true;
  }
  return false;
}

std::vector<Input> CollectInputs(const CommandLine& line, std::vector<std::string>& errors) {
  Collector collector(line, errors);
  for (const std::string& arg : line.inputs) collector.Add(arg);
  for (const std::string& list : line.jobLists) {
    std::error_code ec;
    const bool isDirectory = fs::is_directory(list, ec);
    std::ifstream in;
    if (!isDirectory) in.open(list, std::ios::binary);
    if (!in.is_open()) {  // a stream never opened reads as good
      errors.push_back(list + ": cannot read the job list: " +
                       (isDirectory ? "Is a directory" : std::strerror(errno)));
      continue;
    }
    // White-space separated words, one entry each (a job list's own format).
    std::string word;
    while (in >> word) {
      if (word == "-") {
        collector.Add("./-");  // a file named "-", not standard input
      } else {
        collector.Add(word);
      }
    }
  }
  std::vector<Input> inputs = collector.Take();
  if (inputs.empty() && line.inputs.empty() && line.jobLists.empty()) inputs.push_back({"", true});
  return inputs;
}

}  // namespace vorn::cli
