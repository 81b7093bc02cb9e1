// The stand-in for the embedding server. There is no object embedding here;
// what remains is the start by a container (-Embedding / -Automation, also
// with "/"), the class factory's bookkeeping and a registration record that
// names the embeddable class.
#pragma once

#include <QString>
#include <QStringList>

namespace vorn::platform {

// The embeddable class: fixed once, the same in every build.
inline constexpr const char* kVornDocumentClassId = "{6B1F0C52-3E7A-4D19-9A64-2C8F5B7D0E31}";

struct CommandLineInfo {
  bool runEmbedded = false;   // "Embedding"
  bool runAutomated = false;  // "Automation"
};
// Reads the switches; every other argument is ignored. args excludes argv[0].
CommandLineInfo ParseCommandLine(const QStringList& args);

// The class factory of one document template.
class OleTemplateServer {
 public:
  void ConnectTemplate(const QString& classId, const QString& progId, bool multiInstance);
  // Makes the factory reachable; here it only records that it was registered.
  bool RegisterAll();
  // Writes the registration record: class id, programmatic id, type name and
  // the executable's path. Returns false when the record could not be written.
  bool UpdateRegistry(const QString& typeName);

  bool connected() const { return !classId_.isEmpty(); }
  bool registered() const { return registered_; }
  bool multiInstance() const { return multiInstance_; }
  const QString& classId() const { return classId_; }

 private:
  QString classId_, progId_;
  bool multiInstance_ = false;
  bool registered_ = false;
};

// Where UpdateRegistry writes: $VORN_REGISTRY, else
// $XDG_DATA_HOME (default ~/.local/share)/vorn/server.ini.
QString RegistrationRecordPath();

}  // namespace vorn::platform

namespace vorn::platform {
// The application stays alive while a lock is held (one per document).
void OleLockApp();
void OleUnlockApp();
int OleLockCount();
}  // namespace vorn::platform
