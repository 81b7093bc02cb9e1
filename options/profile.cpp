#include "options/profile.h"

// The ICU converter is the one the distribution builds SimpleIni with.
#define SI_CONVERT_ICU
#include <SimpleIni.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <optional>
#include <vector>

#include "fileio/write_whole.h"
#include "options/option_table.h"

namespace vorn {

namespace {
struct PendingWrite {
  std::string section, key, value;
};
}  // namespace

struct Profile::Impl {
  CSimpleIniA ini{/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false};
  // The keys written since the file was read. Save applies just these to the
  // file as it is then, as the platform's profile writer changes one key at a
  // time: what another program or instance wrote meanwhile is kept.
  std::vector<PendingWrite> pending;
};

Profile::Profile(std::string path) : path_(std::move(path)), impl_(new Impl) {
  impl_->ini.SetSpaces(false);
  std::error_code ec;
  if (std::filesystem::exists(path_, ec)) {
    loaded_ = impl_->ini.LoadFile(path_.c_str()) >= 0;
  }
}

Profile::~Profile() { delete impl_; }

int Profile::GetInt(const char* section, const char* key, int fallback) const {
  const char* text = impl_->ini.GetValue(section, key, nullptr);
  if (!text) return fallback;
  // Decimal with optional sign; text after the digits is ignored.
  char* end = nullptr;
  long value = std::strtol(text, &end, 10);
  if (end == text) return 0;
  return static_cast<int>(value);
}

std::string Profile::GetString(const char* section, const char* key,
                               const std::string& fallback) const {
  const char* text = impl_->ini.GetValue(section, key, nullptr);
  return text ? std::string(text) : fallback;
}

bool Profile::HasKey(const char* section, const char* key) const {
  return impl_->ini.GetValue(section, key, nullptr) != nullptr;
}

void Profile::WriteInt(const char* section, const char* key, int value) {
  WriteString(section, key, std::to_string(value));
}

void Profile::WriteString(const char* section, const char* key, const std::string& value) {
  impl_->ini.SetValue(section, key, value.c_str());
  impl_->pending.push_back({section, key, value});
}

bool Profile::Save() const {
  CSimpleIniA current(/*isUtf8=*/false, /*multiKey=*/false, /*multiLine=*/false);
  current.SetSpaces(false);
  std::error_code exists;
  if (std::filesystem::exists(path_, exists) && current.LoadFile(path_.c_str()) < 0) return false;
  for (const PendingWrite& w : impl_->pending)
    current.SetValue(w.section.c_str(), w.key.c_str(), w.value.c_str());
  std::string text;
  if (current.Save(text) < 0) return false;
  // A profile that is a symbolic link (a dotfiles checkout, say) stays one:
  // the file it names is replaced, keeping its permissions.
  const std::filesystem::path target = fileio::ResolveTarget(path_);
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (!fileio::WriteWhole(target, text, nullptr)) return false;
  // From now on this profile reads what the file holds.
  impl_->ini.Reset();
  impl_->ini.LoadData(text);
  impl_->pending.clear();
  return true;
}

std::string DefaultProfilePath() {
  if (const char* p = std::getenv("VORN_PROFILE"); p && *p) return p;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x) return std::string(x) + "/vorn.ini";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/vorn.ini";
  return "vorn.ini";
}

namespace {
Profile* appProfile = nullptr;
}  // namespace

Profile* AppProfile() { return appProfile; }
void SetAppProfile(Profile* profile) { appProfile = profile; }

void LoadFormatOptions(const Profile& profile, FormatOptions& options) {
  for (const OptionSpec& o : OptionTable())
    if (o.desktopKey) options.*o.field = profile.GetInt(kFormattingOptionsSection, o.profileKey, o.fallback);
}

void SaveFormatOptions(Profile& profile, const FormatOptions& options) {
  for (const OptionSpec& o : OptionTable())
    if (o.desktopKey) profile.WriteInt(kFormattingOptionsSection, o.profileKey, options.*o.field);
}

bool LoadCheckedFormatOptions(const Profile& profile, bool withFallbacks, FormatOptions& options,
                              std::string& error) {
  FormatOptions loaded = options;
  for (const OptionSpec& o : OptionTable()) {
    if (!profile.HasKey(kFormattingOptionsSection, o.profileKey)) {
      if (withFallbacks && o.desktopKey) loaded.*o.field = o.fallback;
      continue;
    }
    const std::string text = profile.GetString(kFormattingOptionsSection, o.profileKey);
    std::optional<int32_t> value = ParseOptionValue(o, text, /*withWords=*/false);
    if (!value) {
      error = profile.path() + ": " + o.profileKey + ": expected " + o.Expected(false) + ", not '" +
              text + "'";
      return false;
    }
    loaded.*o.field = *value;
  }
  options = loaded;
  return true;
}

void LoadFormatOptions() {
  if (appProfile) LoadFormatOptions(*appProfile, formatOptions);
}

void SaveFormatOptions() {
  if (!appProfile) return;
  SaveFormatOptions(*appProfile, formatOptions);
  appProfile->Save();  // a failed write is ignored
}

}  // namespace vorn
