/*
 * Reads the start switches of an embedding container, keeps the ids of the embeddable class, and
 * tells what the registration record holds and where it goes; nothing here writes it.
 * ConnectTemplate has to come before RegisterAll, which succeeds only with a class id set. A
 * separate process-wide counter tracks the application locks.
 */
#include "platform/ole.h"

#include <QCoreApplication>
#include <QDir>

namespace vorn::platform {

CommandLineInfo ParseCommandLine(const QStringList& args) {
  CommandLineInfo info;
  for (const QString& arg : args) {
    // A lone "-" carries no name. A path such as /home/a.sql passes this test but matches neither
    // name below, so it is ignored too.
    if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/')) continue;
    QString name = arg.mid(1);
    if (name.compare(QLatin1String("Embedding"), Qt::CaseInsensitive) == 0)
      info.runEmbedded = true;
    else if (name.compare(QLatin1String("Automation"), Qt::CaseInsensitive) == 0)
      info.runAutomated = true;
  }
  return info;
}

void OleTemplateServer::ConnectTemplate(const QString& classId, const QString& progId,
                                        bool multiInstance) {
  classId_ = classId;
  progId_ = progId;
  multiInstance_ = multiInstance;
}

bool OleTemplateServer::RegisterAll() {
  registered_ = connected();
  return registered_;
}

QString RegistrationRecordPath() {
  QString env = qEnvironmentVariable("VORN_REGISTRY");
  if (!env.isEmpty()) return env;
  QString data = qEnvironmentVariable("XDG_DATA_HOME");
  if (data.isEmpty()) data = QDir::homePath() + QStringLiteral("/.local/share");
  return data + QStringLiteral("/vorn/server.ini");
}

QList<std::pair<QString, QString>> OleTemplateServer::RegistryEntries(
    const QString& typeName) const {
  return {{QStringLiteral("CLSID"), classId_},
          {QStringLiteral("TypeName"), typeName},
          {QStringLiteral("Server"), QCoreApplication::applicationFilePath()},
          {QStringLiteral("Type"), QStringLiteral("InPlaceServer")}};
}

}  // namespace vorn::platform

namespace vorn::platform {
namespace {
// Each OleUnlockApp must pair with an earlier OleLockApp, as nothing stops the count from going
// below zero.
int lockCount = 0;
}
void OleLockApp() { ++lockCount; }
void OleUnlockApp() { --lockCount; }
int OleLockCount() { return lockCount; }
}  // namespace vorn::platform
