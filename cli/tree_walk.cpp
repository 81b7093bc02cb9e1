#include "cli/tree_walk.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <set>
#include <system_error>

#include "cli/git_library.h"
#include "cli/input_list.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

// A folder name as the start of a pattern: the pattern characters in it
// stand for themselves.
std::string Escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == '*' || c == '?' || c == '[' || c == ']') out += '\\';
    out += c;
  }
  return out;
}

// The lines of the ignore file in folder rel (relative to the context's top)
// as rules at the top: a pattern without an inner slash matches at any depth
// below its folder, one with a slash from its folder on, as in .gitignore.
std::string Rerooted(std::istream& in, const fs::path& rel) {
  const std::string prefix = rel.empty() ? std::string() : Escaped(rel.generic_string()) + "/";
  std::string rules, line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    if (prefix.empty()) {
      rules += line + "\n";
      continue;
    }
    std::string negation;
    if (line[0] == '!') {
      negation = "!";
      line.erase(0, 1);
    }
    const size_t slash = line.find('/');
    const bool anchored = slash != std::string::npos && slash + 1 < line.size();
    if (!line.empty() && line[0] == '/') line.erase(0, 1);
    rules += negation + prefix + (anchored ? "" : "**/") + line + "\n";
  }
  return rules;
}

bool Ignored(const GitApi* git, git_repository* repo, const fs::path& rel, bool isDirectory) {
  if (!git || !repo || rel.empty()) return false;
  int ignored = 0;
  const std::string path = rel.generic_string() + (isDirectory ? "/" : "");
  return git->ignore_path_is_ignored(&ignored, repo, path.c_str()) == 0 && ignored == 1;
}

std::string LastError(const GitApi& git) {
  const git_error* e = git.error_last();
  return e && e->message ? e->message : "unknown error";
}

}  // namespace

// The ignore rules under one top folder: the git work tree's, or the walk
// root's when it lies in none.
struct TreeWalker::Context {
  fs::path top;
  git_repository* git = nullptr;    // the work tree, when there is one
  git_repository* rules = nullptr;  // the .vornignore files, as rules at top
  std::set<fs::path> read;          // folders whose .vornignore was read
  const GitApi* api = nullptr;
  ~Context() {
    if (!api) return;
    api->repository_free(git);
    api->repository_free(rules);
  }
};

// Which ignore files count below a root (not those that ignore the root
// itself: a folder given is walked).
struct TreeWalker::Source {
  bool vornRules = true;
  bool gitRules = true;
};

TreeWalker::TreeWalker(const std::vector<std::string>& roots) : TreeWalker(roots, SystemGitApi()) {}

TreeWalker::TreeWalker(const std::vector<std::string>& roots, const GitApi* git) : git_(git) {
  if (!git_) std::cerr << "vorn-format: libgit2 could not be loaded: ignore files are not honoured\n";
  for (const std::string& r : roots) {
    std::error_code ec;
    fs::path real = fs::canonical(r, ec);
    if (!ec) roots_.push_back(real);
  }
}

TreeWalker::~TreeWalker() = default;

bool TreeWalker::InsideARoot(const fs::path& real) const {
  for (const fs::path& root : roots_) {
    auto [r, p] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
    if (r == root.end()) return true;
  }
  return false;
}

TreeWalker::Context& TreeWalker::ContextFor(const fs::path& root) {
  fs::path top = root;
  git_repository* git = nullptr;
  if (git_ && git_->repository_open_ext(&git, root.c_str(), 0, nullptr) == 0 &&
      git_->repository_workdir(git)) {
    std::error_code ec;
    fs::path workdir = fs::canonical(git_->repository_workdir(git), ec);
    if (!ec) top = workdir;
  } else if (git_) {
    git_->repository_free(git);
    git = nullptr;
  }
  for (auto& c : contexts_) {
    if (c->top == top) {
      if (git_) git_->repository_free(git);
      return *c;
    }
  }
  auto context = std::make_unique<Context>();
  context->top = top;
  context->git = git;
  context->api = git_;
  // The .vornignore rules live in a repository of their own, in memory,
  // with an empty configuration: neither the user's core.excludesFile nor
  // the default git/ignore under the XDG folder belong to them. The latter
  // is looked up once, when the rules are first set up.
  if (git_ && git_->repository_new(&context->rules) == 0) {
    git_config* config = nullptr;
    if (git_->config_new(&config) == 0) git_->repository_set_config(context->rules, config);
    git_->config_free(config);
    git_buf saved = {};
    git_->libgit2_opts(GIT_OPT_GET_SEARCH_PATH, GIT_CONFIG_LEVEL_XDG, &saved);
    git_->libgit2_opts(GIT_OPT_SET_SEARCH_PATH, GIT_CONFIG_LEVEL_XDG, "/nonexistent");
    git_->ignore_add_rule(context->rules, "");
    git_->libgit2_opts(GIT_OPT_SET_SEARCH_PATH, GIT_CONFIG_LEVEL_XDG, saved.ptr);
    git_->buf_dispose(&saved);
  }
  contexts_.push_back(std::move(context));
  return *contexts_.back();
}

void TreeWalker::Walk(const std::string& root, const std::vector<std::string>& extensions, Found& found) {
  std::error_code ec;
  const fs::path real = fs::canonical(root, ec);
  if (ec) {
    found.errors.push_back(root + ": cannot list the folder: " + ec.message());
    return;
  }
  if (!InsideARoot(real)) roots_.push_back(real);
  Context& context = ContextFor(real);
  fs::path rel = real.lexically_relative(context.top);
  if (rel == ".") rel.clear();
  // The ignore files of the folders above the root, top first.
  fs::path above;
  for (const fs::path& part : rel) {
    if (!context.read.insert(above).second) {
      above /= part;
      continue;
    }
    if (std::ifstream in(context.top / above / kIgnoreFileName); in && context.rules)
      git_->ignore_add_rule(context.rules, Rerooted(in, above).c_str());
    above /= part;
  }
  Source source;
  source.vornRules = !Ignored(git_, context.rules, rel, true);
  source.gitRules = !Ignored(git_, context.git, rel, true);
  WalkFolder(context, root, rel, source, extensions, found);
}

// dir as the user will read it (from the root as given); rel the same folder
// relative to the context's top.
void TreeWalker::WalkFolder(Context& context, const fs::path& dir, const fs::path& rel,
                            const Source& source, const std::vector<std::string>& extensions,
                            Found& found) {
  if (context.read.insert(rel).second && context.rules) {
    if (std::ifstream in(dir / kIgnoreFileName); in) {
      const std::string rules = Rerooted(in, rel);
      if (git_->ignore_add_rule(context.rules, rules.c_str()) != 0)
        found.errors.push_back((dir / kIgnoreFileName).string() + ": " + LastError(*git_));
    }
  }
  std::error_code ec;
  std::vector<fs::directory_entry> entries;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) {
    found.errors.push_back(dir.string() + ": cannot list the folder: " + ec.message());
    return;
  }
  // Sorted by name, so that every run takes the files in the same order.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const fs::directory_entry& e : entries) {
    const std::string name = e.path().filename().string();
    const std::string shown = e.path().string();
    std::error_code sec;
    const bool link = e.is_symlink(sec);
    const bool folder = !link && e.is_directory(sec);
    fs::path target;
    if (link) {
      target = fs::canonical(e.path(), sec);
      if (!sec && fs::is_directory(target, sec)) {
        found.skipped.push_back(shown + ": skipped: a link to a folder");
        continue;
      }
      if (sec) {
        if (HasExtension(name, extensions)) found.skipped.push_back(shown + ": skipped: a broken link");
        continue;
      }
    } else if (!folder && !e.is_regular_file(sec)) {
      continue;  // devices, pipes, sockets
    }
    if (!folder && !HasExtension(name, extensions)) continue;
    if (folder && name[0] == '.') {
      found.skipped.push_back(shown + ": skipped: a hidden folder");
      continue;
    }
    const fs::path entryRel = rel / name;
    if (source.vornRules && Ignored(git_, context.rules, entryRel, folder)) {
      found.skipped.push_back(shown + ": skipped: ignored by " + kIgnoreFileName);
      continue;
    }
    if (source.gitRules && Ignored(git_, context.git, entryRel, folder)) {
      found.skipped.push_back(shown + ": skipped: ignored by .gitignore");
      continue;
    }
    if (folder) {
      WalkFolder(context, e.path(), entryRel, source, extensions, found);
      continue;
    }
    if (link) {
      if (!InsideARoot(target)) {
        found.skipped.push_back(shown + ": skipped: a link out of the tree (to " + target.string() + ")");
        continue;
      }
      if (!fs::is_regular_file(target, sec)) continue;
    }
    found.files.push_back(shown);
  }
}

}  // namespace vorn::cli
