/*
 * Turns the command line into the ordered list of inputs to format. CollectInputs feeds the
 * arguments and then the job list entries into one Collector, which sends directories to the tree
 * walker in a recursive run and other paths to AddFile. Files found by a walk also pass through
 * AddFile, so one set of resolved names drops duplicates across all sources. Standard input has
 * its own flag and gets its name at the end.
 */
#include "cli/input_list.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

#include "batch/job_list.h"
#include "cli/tree_walk.h"
#include "fileio/copy_read.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

class Collector {
 public:
  Collector(const CommandLine& line, std::vector<std::string>& errors, std::vector<std::string>& skipped)
      : line_(line), errors_(errors), skipped_(skipped) {}

  void Add(const std::string& path) {
    if (path == "-") {
      if (!stdinSeen_) inputs_.push_back({"", true, {}});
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
    if (!seen_.insert(RealName(path)).second) return;
    // The path is kept as first spelled; the resolved name serves only as the key for comparison.
    inputs_.push_back({path, false, {}});
  }

  // The file's name with every link and dot resolved (weakly_canonical).
  // An existing file that is no link is its folder's real name and its own:
  // the folders, shared by many files, are resolved once each.
  std::string RealName(const std::string& path) {
    // Splits at the last slash: "src/a.sql" gives folder "src" and name "a.sql", a bare "a.sql"
    // gets folder ".", and "/a.sql" gets "/".
    const size_t slash = path.rfind('/');
    const std::string_view name =
        slash == std::string::npos ? std::string_view(path) : std::string_view(path).substr(slash + 1);
    struct stat st;
    // The shortcut holds only when the last component is itself the real name; a link, directory,
    // missing file, dot name or trailing slash takes the full resolution below.
    if (!name.empty() && name != "." && name != ".." && ::lstat(path.c_str(), &st) == 0 &&
        !S_ISLNK(st.st_mode) && !S_ISDIR(st.st_mode)) {
      const std::string folder =
          slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
      auto it = realFolders_.find(folder);
      if (it == realFolders_.end()) {
        std::error_code ec;
        fs::path real = fs::canonical(folder, ec);
        // A failed lookup is stored as an empty string, so the folder is not resolved again and
        // its files fall through to weakly_canonical.
        it = realFolders_.emplace(folder, ec ? std::string() : real.string()).first;
      }
      const std::string& real = it->second;
      if (!real.empty()) {
        std::string key = real;
        // The root folder already ends in a slash; a second one would give "//a.sql", a different
        // key for the same file.
        if (key.back() != '/') key += '/';
        return key.append(name);
      }
    }
    std::error_code ec;
    fs::path key = fs::weakly_canonical(path, ec);
    // When resolving fails, a purely textual clean-up still folds "x/../a.sql" to "a.sql" under
    // the current folder, but leaves links as they are.
    if (ec) key = fs::absolute(path, ec).lexically_normal();
    return key.string();
  }

  void Walk(const std::string& dir) {
    // One walker serves all walks of the run; it is made at the first directory and given every
    // directory among the arguments.
    if (!walker_) {
      std::vector<std::string> roots;
      std::error_code ec;
      for (const std::string& arg : line_.inputs)
        if (fs::is_directory(arg, ec)) roots.push_back(arg);
      walker_ = std::make_unique<TreeWalker>(roots);
    }
    TreeWalker::Found found;
    walker_->Walk(dir, line_.extensions, found);
    for (const std::string& f : found.files) AddFile(f);
    for (std::string& s : found.skipped) skipped_.push_back(std::move(s));
    for (std::string& e : found.errors) errors_.push_back(std::move(e));
  }

  const CommandLine& line_;
  std::vector<std::string>& errors_;
  std::vector<std::string>& skipped_;
  std::unique_ptr<TreeWalker> walker_;
  std::vector<Input> inputs_;
  std::set<std::string> seen_;
  std::map<std::string, std::string> realFolders_;  // as spelled; "" when it has none
  bool stdinSeen_ = false;
};

}  // namespace

bool HasExtension(const std::string& name, const std::vector<std::string>& extensions) {
  for (const std::string& ext : extensions) {
    // Stepping back by the length of a longer ending would leave the string.
    if (name.size() < ext.size()) continue;
    if (std::equal(ext.begin(), ext.end(), name.end() - static_cast<long>(ext.size()),
                   [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) ==
                                               std::tolower(static_cast<unsigned char>(b)); }))
      return true;
  }
  return false;
}

std::vector<Input> CollectInputs(const CommandLine& line, std::vector<std::string>& errors,
                                 std::vector<std::string>& skipped) {
  Collector collector(line, errors, skipped);
  for (const std::string& arg : line.inputs) collector.Add(arg);
  for (const std::string& list : line.jobLists) {
    // The batch dialog's format: white-space separated words, a path with
    // blanks in double quotes. Read whole first, as a pipe gives it only once.
    std::string text;
    if (!fileio::ReadFile(list, text)) {
      errors.push_back(list + ": cannot read the job list: " + std::strerror(errno));
      continue;
    }
    for (const std::string& entry : ParseJobList(text))
      collector.Add(entry == "-" ? "./-" : entry);  // "-" is a file here, not standard input
  }
  std::vector<Input> inputs = collector.Take();
  // Standard input is the default only when nothing was named; an empty folder or job list yields
  // an empty result instead.
  if (inputs.empty() && line.inputs.empty() && line.jobLists.empty()) inputs.push_back({"", true, {}});
  for (Input& input : inputs)
    if (input.standardInput) input.stdinName = line.stdinFilename.value_or("");
  return inputs;
}

}  // namespace vorn::cli
