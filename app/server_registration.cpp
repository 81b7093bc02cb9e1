/*
 * Copies the server's registry entries into a profile file, as keys of one section named after
 * progId(), and saves it once all are set.
 */
#include "app/server_registration.h"

#include "options/profile.h"

namespace vorn {

bool UpdateRegistry(const platform::OleTemplateServer& server, const QString& typeName) {
  if (!server.connected()) return false;
  Profile record(platform::RegistrationRecordPath().toStdString());
  std::string section = server.progId().toStdString();
  for (const auto& [key, value] : server.RegistryEntries(typeName))
    record.WriteString(section.c_str(), key.toStdString().c_str(), value.toStdString());
  return record.Save();
}

}  // namespace vorn
