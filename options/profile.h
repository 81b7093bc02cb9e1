// The application's profile: an INI file whose section and key names are kept
// verbatim, and the persistence of the ten user settings of FormatOptions.
#pragma once

#include <string>

#include "engine/engine.h"

namespace vorn {

class Profile {
 public:
  // Reads the file at path when it exists; a missing file is an empty profile.
  explicit Profile(std::string path);
  ~Profile();
  Profile(const Profile&) = delete;
  Profile& operator=(const Profile&) = delete;

  const std::string& path() const { return path_; }
  // False when the file exists but could not be read or parsed.
  bool loaded() const { return loaded_; }

  // The value under section/key as a decimal integer (leading blanks and a
  // sign allowed, as the platform's profile reader has it); fallback when the
  // key is missing, 0 when its text does not start with a number.
  int GetInt(const char* section, const char* key, int fallback) const;
  std::string GetString(const char* section, const char* key,
                        const std::string& fallback = std::string()) const;
  bool HasKey(const char* section, const char* key) const;

  // Change the profile in memory; Save() writes it.
  void WriteInt(const char* section, const char* key, int value);
  void WriteString(const char* section, const char* key, const std::string& value);

  // Applies the keys written since the file was read to the file as it is
  // now (other keys, also those another process wrote meanwhile, stay) and
  // writes it whole or not at all (a temporary file renamed over it).
  // Creates the parent directory when it is missing. Afterwards the profile
  // reads what the file holds.
  bool Save() const;

 private:
  struct Impl;
  std::string path_;
  bool loaded_ = true;
  Impl* impl_;
};

// $VORN_PROFILE, else $XDG_CONFIG_HOME/vorn.ini, else ~/.config/vorn.ini.
std::string DefaultProfilePath();

// The profile that the application object holds; none until one is set.
Profile* AppProfile();
void SetAppProfile(Profile* profile);

inline constexpr const char* kFormattingOptionsSection = "Formatting Options";

// Copies the ten desktop keys of "Formatting Options" (options/option_table.h)
// into the record, each missing key giving its fallback ("Interval" 5). No
// range check.
void LoadFormatOptions(const Profile& profile, FormatOptions& options);
// Writes the ten desktop fields under their keys (in memory; the caller saves).
void SaveFormatOptions(Profile& profile, const FormatOptions& options);

// The command line's reading: every key of the option table that the
// profile holds (the two that are no desktop keys included) is checked
// against its range, and the ten desktop keys that it lacks take their
// fallbacks when withFallbacks. False at the first value out of range or not
// a number, with error naming the file, the key and the range; options is
// then unchanged.
bool LoadCheckedFormatOptions(const Profile& profile, bool withFallbacks, FormatOptions& options,
                              std::string& error);

// The same over AppProfile() and formatOptions; without an application
// profile they return at once. SaveFormatOptions() also writes the file.
void LoadFormatOptions();
void SaveFormatOptions();

}  // namespace vorn
