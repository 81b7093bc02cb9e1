// The stand-in for the embedding server. There is no object embedding here;
// what remains is the start by a container (-Embedding / -Automation, also
// with "/"), the class factory's bookkeeping and a registration record that
// names the embeddable class.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>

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
  // The registration record, under the programmatic id: class id, type
  // name, the executable's path and the kind of server, in that order. The
  // application writes it (at RegistrationRecordPath()).
  QList<std::pair<QString, QString>> RegistryEntries(const QString& typeName) const;

  bool connected() const { return !classId_.isEmpty(); }
  bool registered() const { return registered_; }
  bool multiInstance() const { return multiInstance_; }
  const QString& classId() const { return classId_; }
  const QString& progId() const { return progId_; }

 private:
  QString classId_, progId_;
  bool multiInstance_ = false;
  bool registered_ = false;
};

// The container's side of one embedded object: the storage that keeps the
// object's bytes. No container reaches this platform; tests stand one in.
class OleContainerSite {
 public:
  virtual ~OleContainerSite() = default;
  // The bytes the container holds for the object (empty for a new object).
  virtual QByteArray Load() const = 0;
  // Update: the server hands the object's new bytes to the container.
  virtual void SaveObject(const QByteArray& bytes) = 0;
  // The container's document, named in the object's window title.
  virtual QString ContainerName() const = 0;
};

// Where the registration record goes: $VORN_REGISTRY, else
// $XDG_DATA_HOME (default ~/.local/share)/vorn/server.ini.
QString RegistrationRecordPath();

}  // namespace vorn::platform

namespace vorn::platform {
// The application stays alive while a lock is held (one per document).
void OleLockApp();
void OleUnlockApp();
int OleLockCount();
}  // namespace vorn::platform
