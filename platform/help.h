// Help: an HTML page shipped with the program, shown by the desktop's browser.
#pragma once

#include <QString>
#include <QUrl>

namespace vorn::platform {

// The help page: $VORN_HELP_FILE, else share/vorn/help/vorn.html beside the
// installed executable, else the page in the source tree.
QString HelpFilePath();
// The page's URL at the anchor of a topic ("topic-111"); an empty anchor for topic 0.
QUrl HelpUrl(int topic);
QUrl HelpUrl(const QString& anchor);
// Opens the URL with QDesktopServices (no shell); false when that failed.
bool OpenHelp(const QUrl& url);
// OpenHelp, and the message kHelpFailed when no program could show the page.
bool ShowHelp(const QUrl& url);
inline constexpr const char* kHelpFailed =
    "The help cannot be shown: no program to open the help page was found.";

// Tests replace the opener to see what would be opened.
using UrlOpener = bool (*)(const QUrl&);
UrlOpener SetUrlOpener(UrlOpener opener);

}  // namespace vorn::platform
