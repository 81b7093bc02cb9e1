// The registration record of the embedding server, written at an ordinary start.
#pragma once

#include <QString>

#include "platform/ole.h"

namespace vorn {

// Writes the server's record (RegistrationRecordPath()); false when the
// server is not connected or the record could not be written.
bool UpdateRegistry(const platform::OleTemplateServer& server, const QString& typeName);

}  // namespace vorn
