// vorn: the desktop editor.
#include <QApplication>
#include <QTimer>

#include "app/vorn_app.h"
#include "platform/ole.h"

int main(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vorn"));
  vorn::CVornApp app;
  QStringList args = QApplication::arguments();
  args.removeFirst();
  if (!app.InitInstance(args)) return 0;
  if (app.commandLine().runEmbedded || app.commandLine().runAutomated) {
    // No container can reach this stand-in; a hidden server that holds no
    // document ends by itself.
    auto* idle = new QTimer(&qapp);
    QObject::connect(idle, &QTimer::timeout, &qapp, [] {
      if (vorn::platform::OleLockCount() == 0) QApplication::quit();
    });
    idle->start(10000);
  }
  return QApplication::exec();
}
