// The files under the folders of --recursive. Hidden folders are skipped;
// ignore files are honoured: .vornignore everywhere, .gitignore (with the
// work tree's other exclude files) inside a git work tree, both in the usual
// pattern syntax, matched by libgit2 (without it, no ignore file is honoured
// and the walk says so on standard error). A symbolic link to a file is followed
// only when the file lies inside one of the roots; links to folders are not
// followed. Every skip is noted.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace vorn::cli {

struct GitApi;

inline constexpr const char* kIgnoreFileName = ".vornignore";

class TreeWalker {
 public:
  // roots: every folder the run walks, so that a link from one into another
  // is followed.
  explicit TreeWalker(const std::vector<std::string>& roots);
  // git: the libgit2 functions, or null to walk without ignore files.
  TreeWalker(const std::vector<std::string>& roots, const GitApi* git);
  ~TreeWalker();
  TreeWalker(const TreeWalker&) = delete;
  TreeWalker& operator=(const TreeWalker&) = delete;

  struct Found {
    std::vector<std::string> files;    // in name order, folder by folder
    std::vector<std::string> skipped;  // "path: skipped: why"
    std::vector<std::string> errors;   // "path: cannot ...: why"
  };
  // The files under root whose names end in one of the extensions (ignoring
  // case), appended to found.
  void Walk(const std::string& root, const std::vector<std::string>& extensions, Found& found);

 private:
  struct Context;
  struct Source;
  Context& ContextFor(const std::filesystem::path& root);
  void WalkFolder(Context& context, const std::filesystem::path& dir, const std::filesystem::path& rel,
                  const Source& source, const std::vector<std::string>& extensions, Found& found);
  bool InsideARoot(const std::filesystem::path& real) const;

  const GitApi* git_;
  std::vector<std::filesystem::path> roots_;  // canonical
  std::vector<std::unique_ptr<Context>> contexts_;
};

}  // namespace vorn::cli
