/*
 * Builds the options for an input's folder from a copy of a base set that each later source partly
 * overwrites. For is the entry: LoadBase must succeed first, as it fills the base and opens the
 * --profile file; ProjectFile then finds the nearest project file, and the profile and flags go on
 * last. Folder lookups and merged project options are kept in maps, so inputs that share them
 * don't repeat the disk work.
 */
#include "cli/option_layers.h"

#include <system_error>

#include "options/option_table.h"
#include "options/profile.h"

namespace vorn::cli {

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

bool OptionLayers::LoadBase(std::string& error) {
  if (userBase_) return true;
  FormatOptions options;
  if (!line_.noConfig) {
    Profile profile(DefaultProfilePath());
    if (!profile.loaded()) {
      error = profile.path() + ": cannot read the profile";
      return false;
    }
    if (!LoadCheckedFormatOptions(profile, /*withFallbacks=*/true, options, error)) return false;
  }
  if (line_.profilePath) {
    if (!IsFile(*line_.profilePath)) {
      error = *line_.profilePath + ": no such profile";
      return false;
    }
    explicitProfile_ = std::make_unique<Profile>(*line_.profilePath);
    if (!explicitProfile_->loaded()) {
      error = *line_.profilePath + ": cannot read the profile";
      return false;
    }
    // Checked here, before any file is touched; applied above each project file.
    FormatOptions scratch;
    if (!LoadCheckedFormatOptions(*explicitProfile_, false, scratch, error)) return false;
  }
  // Set last, because a filled userBase_ marks the whole load as done: after a failure the next
  // call starts over and reports the error again.
  userBase_ = options;
  return true;
}

std::optional<fs::path> OptionLayers::ProjectFile(const fs::path& folder) {
  std::error_code ec;
  fs::path dir = fs::absolute(folder, ec);
  if (ec) return std::nullopt;
  dir = dir.lexically_normal();
  std::vector<fs::path> visited;
  std::optional<fs::path> found;
  for (;;) {
    if (auto it = projectFiles_.find(dir); it != projectFiles_.end()) {
      found = it->second;
      break;
    }
    visited.push_back(dir);
    if (fs::path candidate = dir / kProjectFileName; IsFile(candidate)) {
      found = candidate;
      break;
    }
    fs::path parent = dir.parent_path();
    if (parent.empty() || parent == dir) break;
    dir = parent;
  }
  // Folders climbed through get the answer too, even when it is none. With the file in /a, a
  // lookup for /a/b/c stores it for c, b and /a; a later one for /a/b/d tests d alone and takes
  // the rest from /a/b.
  for (const fs::path& v : visited) projectFiles_[v] = found;
  return found;
}

std::optional<FormatOptions> OptionLayers::For(const fs::path& folder, std::string& error) {
  if (!LoadBase(error)) return std::nullopt;
  FormatOptions options = *userBase_;
  if (!line_.noConfig) {
    if (auto project = ProjectFile(folder)) {
      auto it = projectOptions_.find(*project);
      if (it == projectOptions_.end()) {
        Profile profile(project->string());
        if (!profile.loaded()) {
          error = project->string() + ": cannot read the project file";
          return std::nullopt;
        }
        // Merged over the base only, so the cached set holds neither --profile nor the flags,
        // which are laid on at every call.
        FormatOptions merged = options;
        if (!LoadCheckedFormatOptions(profile, false, merged, error)) return std::nullopt;
        it = projectOptions_.emplace(*project, merged).first;
      }
      options = it->second;
    }
  }
  if (explicitProfile_) LoadCheckedFormatOptions(*explicitProfile_, false, options, error);
  // A field set twice keeps the last value.
  for (const OptionSetting& s : line_.settings) options.*s.field = s.value;
  return options;
}

std::string FormatOptionsSection(const FormatOptions& options) {
  std::string text = std::string("[") + kFormattingOptionsSection + "]\n";
  for (const OptionSpec& o : OptionTable())
    text += std::string(o.profileKey) + "=" + std::to_string(options.*o.field) + "\n";
  return text;
}

}  // namespace vorn::cli
