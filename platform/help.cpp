/*
 * Locates the help page, turns it and an optional anchor into a file URL, and opens that URL
 * through QDesktopServices or through the opener that SetUrlOpener installed. ShowHelp adds a
 * message box when opening fails.
 */
#include "platform/help.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <utility>

#include "platform/message_box.h"

namespace vorn::platform {

namespace {
UrlOpener& Opener() {
  static UrlOpener opener = nullptr;
  return opener;
}
}  // namespace

QString HelpFilePath() {
  QString env = qEnvironmentVariable("VORN_HELP_FILE");
  // Taken as given, without checking that the file exists.
  if (!env.isEmpty()) return env;
  QString installed = QDir(QCoreApplication::applicationDirPath())
                          .absoluteFilePath("../share/vorn/help/vorn.html");
  // With the program in /opt/vorn/bin, this turns /opt/vorn/bin/../share/vorn/help/vorn.html into
  // /opt/vorn/share/vorn/help/vorn.html.
  if (QFileInfo::exists(installed)) return QDir::cleanPath(installed);
  return QStringLiteral(VORN_SOURCE_RES "/help/vorn.html");
}

QUrl HelpUrl(const QString& anchor) {
  QUrl url = QUrl::fromLocalFile(HelpFilePath());
  if (!anchor.isEmpty()) url.setFragment(anchor);
  return url;
}

QUrl HelpUrl(int topic) {
  return HelpUrl(topic ? QStringLiteral("topic-%1").arg(topic) : QString());
}

bool OpenHelp(const QUrl& url) {
  if (Opener()) return Opener()(url);
  return QDesktopServices::openUrl(url);
}

bool ShowHelp(const QUrl& url) {
  if (OpenHelp(url)) return true;
  MessageBox(kHelpFailed);
  return false;
}

UrlOpener SetUrlOpener(UrlOpener opener) { return std::exchange(Opener(), opener); }

}  // namespace vorn::platform
