#include "platform/mail.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace vorn::platform {

namespace {
QString MailProgram() {
  QString env = qEnvironmentVariable("VORN_XDG_EMAIL");
  if (!env.isEmpty()) return QFileInfo(env).isExecutable() ? env : QString();
  return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
}
}  // namespace

bool MailAvailable() { return !MailProgram().isEmpty(); }

bool SendMailAttachment(const QString& path) {
  QString program = MailProgram();
  if (program.isEmpty()) return false;
  // The path is one argument of its own; it is absolute, so it cannot be taken
  // for an option.
  return QProcess::startDetached(program, {QStringLiteral("--attach"), path});
}

}  // namespace vorn::platform
