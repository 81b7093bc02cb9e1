// Where the formatting options of one input come from, lowest first: the
// built-in defaults; the user's profile with the profile loader's fallbacks
// (also when there is no profile file, so that the command line and the
// desktop lay out alike for the same user: "Interval" missing gives 5); the
// project file .vorn.ini nearest above the input (only its keys); --profile
// (only its keys); the flags in the order given. --no-config skips the user's
// profile and the project files, which leaves the built-in defaults.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "cli/command_line.h"
#include "engine/engine.h"
#include "options/profile.h"

namespace vorn::cli {

inline constexpr const char* kProjectFileName = ".vorn.ini";

class OptionLayers {
 public:
  explicit OptionLayers(const CommandLine& line) : line_(line) {}

  // The options for an input in folder (standard input: the current folder).
  // Nothing, with error set, when a profile exists but cannot be read or
  // --profile names no readable file.
  std::optional<FormatOptions> For(const std::filesystem::path& folder, std::string& error);

 private:
  bool LoadBase(std::string& error);
  // The nearest project file at or above folder, if any (cached per folder).
  std::optional<std::filesystem::path> ProjectFile(const std::filesystem::path& folder);

  const CommandLine& line_;
  std::optional<FormatOptions> userBase_;  // defaults and user profile
  std::unique_ptr<Profile> explicitProfile_;  // --profile
  std::map<std::filesystem::path, std::optional<std::filesystem::path>> projectFiles_;
  std::map<std::filesystem::path, FormatOptions> projectOptions_;
};

// Every option of the table as the "Formatting Options" section of a profile.
std::string FormatOptionsSection(const FormatOptions& options);

}  // namespace vorn::cli
