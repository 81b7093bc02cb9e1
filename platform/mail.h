// Mail To: hands a file to the desktop's mail program as an attachment with
// xdg-email, started directly (no shell).
#pragma once

#include <QString>

namespace vorn::platform {

// True when xdg-email is installed (on PATH, or $VORN_XDG_EMAIL).
bool MailAvailable();
// Starts xdg-email --attach path; false when it could not be started.
bool SendMailAttachment(const QString& path);

}  // namespace vorn::platform
