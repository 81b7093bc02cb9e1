// Start-up, the main frame's menus, keys, bars and status line.
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QFontDatabase>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTimer>
#include <QToolBar>
#include <QWhatsThis>
#include <QAccessible>
#include <QtTest>

#include "app_fixture.h"
#include "options/profile.h"
#include "platform/help.h"
#include "res/qt_resources.h"

using namespace vorn;
using vorn::test::AppFixture;
using vorn::test::B;
using vorn::test::WriteFile;

namespace {

// A menu written out: "Popup: item=command, -, item=command (grey) | Popup: ...".
QString Describe(const QList<QMenu*>& popups) {
  // Popups are joined with " | " and items with ", ", in the order the menus hold them, so a
  // moved, renamed or missing item changes the string.
  QStringList out;
  for (QMenu* menu : popups) {
    // A null entry is a place kept for a container's menus. Menu 4 has two of them, which print as
    // "- | -".
    if (!menu) {
      out << QStringLiteral("-");
      continue;
    }
    QStringList items;
    for (QAction* a : menu->actions()) {
      if (a->isSeparator()) {
        items << QStringLiteral("-");
        continue;
      }
      // The text keeps its & mnemonic and the key label after the tab, as in "&New\tCtrl+N=57600".
      QString item = a->text() + "=" + QString::number(res::CommandOf(a));
      // Needs both the mark and the disabled state, so an item that is disabled for another reason
      // gets no "(grey)".
      if (a->property("vornGrey").toBool() && !a->isEnabled()) item += " (grey)";
      items << item;
    }
    out << menu->title() + ": " + items.join(", ");
  }
  return out.join(" | ");
}

// Key labels in Qt's own spelling, sorted: "Ctrl+Ins=57634; Shift+Del=57635 ...".
QString DescribeKeys(const QList<QAction*>& actions) {
  // A command with two keys gives two entries. PortableText keeps the key names the same in every
  // locale.
  QStringList keys;
  for (QAction* a : actions)
    keys << a->shortcut().toString(QKeySequence::PortableText) + "=" +
                QString::number(res::CommandOf(a));
  // The sort makes the comparison independent of the order in which the actions were created.
  keys.sort();
  return keys.join("; ");
}

// Brings an expected table into the order DescribeKeys uses: "Ctrl+N=57600; Ctrl+A=32778" becomes
// "Ctrl+A=32778; Ctrl+N=57600". The separator must be the same "; " in both functions.
QString Sorted(QString keys) {
  QStringList list = keys.split("; ");
  list.sort();
  return list.join("; ");
}

// The menu shown while no document is open, written in the form Describe produces. The number
// after each = is the command the item sends.
const char* const kMenu2 =
    "&File: &New\tCtrl+N=57600, &Open...\tCtrl+O=57601, -, P&rint Setup...=57606, -, "
    "Recent File=57616 (grey), -, E&xit=57665 | "
    "&View: &Toolbar=59392, &Status Bar=59393 | "
    "Options: Format &Options=32780, Save Options=32781 | "
    "Beautify: Batch job=32773, Form&at Clipboard\tCtrl+Q=32789 | "
    "&Help: &Index=57666, &Using Help=57668, -, &About Vorn...=57664";
// The menu for an ordinary document. Tests below pick its popups by position, 0 for File, 2 for
// Beautify and 5 for Window, so moving a popup means changing those indexes too.
const char* const kMenu3 =
    "&File: &New\tCtrl+N=57600, &Open...\tCtrl+O=57601, &Close=57602, &Save\tCtrl+S=57603, "
    "Save &As...=57604, -, &Print...\tCtrl+P=57607, Print Pre&view=57609, "
    "P&rint Setup...=57606, &Mail To=57612, -, Recent File=57616 (grey), -, E&xit=57665 | "
    "&Edit: &Undo\tCtrl+Z=57643, -, Cu&t\tCtrl+X=57635, &Copy\tCtrl+C=57634, Clear=57632, "
    "&Paste\tCtrl+V=57637, Paste Beautified\tCtrl+F=32772, Find=57636, &Replace=57641, "
    "Select &All=57642 | "
    "Beautify: &Beautify\tCtrl+B=32771, Beautify &N Copy\tCtrl+A=32778, Batch job=32773, "
    "Format Clipboard\tCtrl+Q=32789 | "
    "Options: Beautify &Options=32780, Save Options=32781 | "
    "&View: &Toolbar=59392, &Status Bar=59393 | "
    "&Window: &Cascade=57650, &Tile=57651, &Arrange Icons=57649 | "
    "&Help: Index=57666, &About Vorn...=57664";
// The menu for in-place editing. The two lone dashes are the null places between Edit and Help.
const char* const kMenu4 =
    "&Edit: &Undo\tCtrl+Z=57643, -, Cu&t\tCtrl+X=57635, &Copy\tCtrl+C=57634, "
    "&Paste\tCtrl+V=57637 | - | - | "
    "&Help: &Index=57666, &Using Help=57668, -, &About Vorn...=57664";
// The menu for an embedded object. Update and Save Copy As take the places of Save and Save As,
// and Beautify has no key label, matching the keys in kAccel5.
const char* const kMenu5 =
    "&File: &New\tCtrl+N=57600, &Open...\tCtrl+O=57601, &Close=57602, &Update=57610, "
    "Save Copy &As...=57611, -, &Print...\tCtrl+P=57607, Print Pre&view=57609, "
    "P&rint Setup...=57606, -, Recent File=57616 (grey), -, E&xit=57665 | "
    "&Edit: &Undo\tCtrl+Z=57643, -, Cu&t\tCtrl+X=57635, &Copy\tCtrl+C=57634, "
    "&Paste\tCtrl+V=57637 | "
    "Beautify: &Beautify=32771, Beautify &N Copy=32778 | "
    "Options: Beautify &Options=32780, Save Options=32781 | "
    "&View: &Toolbar=59392, &Status Bar=59393 | "
    "&Window: &New Window=57648, &Cascade=57650, &Tile=57651, &Arrange Icons=57649 | "
    "&Help: &Index=57666, &Using Help=57668, -, &About Vorn...=57664";

// The keys for the main frame, which stay in force while an ordinary document is open. Several
// commands have two keys: Undo, for one, answers to Ctrl+Z and Alt+Backspace.
const char* const kAccel2 =
    "Ctrl+A=32778; Ctrl+B=32771; Ctrl+C=57634; Ctrl+F=32772; Ctrl+N=57600; Ctrl+O=57601; "
    "Ctrl+P=57607; Ctrl+Q=32789; Ctrl+S=57603; Ctrl+X=57635; Ctrl+V=57637; "
    "Alt+Backspace=57643; Shift+Del=57635; F1=57670; Shift+F1=57669; F6=57680; "
    "Shift+F6=57681; Ctrl+Ins=57634; Shift+Ins=57637; Ctrl+Z=57643";
// Just the editing and help keys. There are none for files, and menu 4 has no File popup either.
const char* const kAccel4 =
    "Ctrl+C=57634; Ctrl+Ins=57634; Ctrl+V=57637; Shift+Ins=57637; Ctrl+X=57635; "
    "Shift+Del=57635; Ctrl+Z=57643; Alt+Backspace=57643; F1=57670; Shift+F1=57669";
// Ctrl+S sends 57610, Update, here and not 57603, Save. Ctrl+A, Ctrl+B, Ctrl+F and Ctrl+Q from
// table 2 are absent.
const char* const kAccel5 =
    "Ctrl+N=57600; Ctrl+O=57601; Ctrl+S=57610; Ctrl+P=57607; Ctrl+Z=57643; "
    "Alt+Backspace=57643; Ctrl+X=57635; Shift+Del=57635; Ctrl+C=57634; Ctrl+Ins=57634; "
    "Ctrl+V=57637; Shift+Ins=57637; F6=57680; Shift+F6=57681; F1=57670; Shift+F1=57669";

// Holds the last address RecordUrl received. It outlasts a single test, so a test that must not
// see an old value clears it first.
QUrl openedUrl;
// Stands in for the program that shows help. Returning true reports success, so the page counts as
// shown and no browser starts.
bool RecordUrl(const QUrl& url) {
  openedUrl = url;
  return true;
}
// Reports failure, as on a machine where nothing can show the page.
bool NoViewer(const QUrl&) { return false; }

}  // namespace

// Most tests use AppFixture, which starts the application with one empty document. The two
// start-up tests build a CVornApp themselves, because they need their own arguments and a profile
// written beforehand.
class FrameTest : public QObject {
  Q_OBJECT

 private slots:
  void resourcesAsTheTablesGiveThem_data();
  void resourcesAsTheTablesGiveThem();
  void toolbarsAndStrings();
  void ordinaryStartLoadsOptionsLast();
  void embeddingStartStaysHidden_data();
  void embeddingStartStaysHidden();
  void menusFollowTheDocuments();
  void statusLineAndPrompts();
  void dialogBarButtonsAndSaveOptions();
  void helpIndexOpensTopic111();
  void contextHelpOpensTheTopicOfTheObjectClicked();
  void windowListAndRecentFiles();
  void printPreviewOpensAndCloses();
};

void FrameTest::resourcesAsTheTablesGiveThem_data() {
  QTest::addColumn<QString>("kind");
  QTest::addColumn<int>("number");
  QTest::addColumn<QString>("expected");
  QTest::newRow("menu 2") << "menu" << 2 << kMenu2;
  QTest::newRow("menu 3") << "menu" << 3 << kMenu3;
  QTest::newRow("menu 4") << "menu" << 4 << kMenu4;
  QTest::newRow("menu 5") << "menu" << 5 << kMenu5;
  // Key tables are sorted before the comparison; the menu rows are not, since the order of menu
  // items matters.
  QTest::newRow("accelerators 2") << "keys" << 2 << Sorted(kAccel2);
  QTest::newRow("accelerators 4") << "keys" << 4 << Sorted(kAccel4);
  QTest::newRow("accelerators 5") << "keys" << 5 << Sorted(kAccel5);
}

void FrameTest::resourcesAsTheTablesGiveThem() {
  QFETCH(QString, kind);
  QFETCH(int, number);
  QFETCH(QString, expected);
  AppFixture fx;
  // Passed as owner to the builders of the tables that the frame does not supply. It has to
  // outlive the comparison.
  QWidget owner;
  if (kind == "menu") {
    // Menus 2 and 3 as the frame built them; 4 and 5 built here.
    QList<QMenu*> popups = number <= 3 ? fx.frame()->menuPopups(number)
                                       : res::BuildMenu(number, &owner, [](int) {});
    QCOMPARE(Describe(popups), expected);
  } else {
    QList<QAction*> keys = number == 2 ? fx.frame()->accelerators()
                                       : res::BuildAccelerators(number, &owner, [](int) {});
    QCOMPARE(DescribeKeys(keys), expected);
  }
}

void FrameTest::toolbarsAndStrings() {
  AppFixture fx;
  QStringList buttons;
  // Separators are written as 0, so the grouping of the buttons is compared as well.
  for (QAction* a : fx.frame()->m_wndToolBar->actions())
    buttons << (a->isSeparator() ? QStringLiteral("0") : QString::number(res::CommandOf(a)));
  QCOMPARE(buttons.join(','),
           QStringLiteral("57600,57601,57603,0,57607,57609,0,57636,57635,57634,57637,57643,0,32771"));
  QAction* beautify = fx.frame()->m_wndToolBar->actions().last();
  // The index counts from 0.
  QCOMPARE(beautify->property("vornImage").toInt(), 10);  // the eleventh image
  QVERIFY(!beautify->icon().isNull());
  QVERIFY(!fx.frame()->m_wndToolBar->isMovable());
  QVERIFY(!fx.frame()->m_wndToolBar->isFloatable());
  // A reader names each button by its command; the tool tip says the same.
  QStringList names, tips;
  for (QAction* a : fx.frame()->m_wndToolBar->actions())
    if (!a->isSeparator()) {
      // The accessible name belongs to the button widget that the bar made for the action, not to
      // the action.
      names << fx.frame()->m_wndToolBar->widgetForAction(a)->accessibleName();
      tips << a->toolTip();
    }
  const QStringList expected = {"New", "Open", "Save", "Print", "Print Preview", "Find",
                                "Cut", "Copy", "Paste", "Undo", "Beautify"};
  QCOMPARE(names, expected);
  QCOMPARE(tips, expected);
  // This search also finds buttons that have no action, such as the extension button Qt adds to a
  // tool bar for items that do not fit.
  for (QAbstractButton* b : fx.frame()->m_wndToolBar->findChildren<QAbstractButton*>())
    QVERIFY2(!b->accessibleName().isEmpty(), qPrintable(b->objectName()));
  QCOMPARE(fx.frame()->m_wndDlgBar->accessibleName(), QStringLiteral("Command bar"));
  QCOMPARE(fx.frame()->statusBar()->accessibleName(), QStringLiteral("Status bar"));
  // The editor is named after its document's window.
  QCOMPARE(fx.view()->accessibleName(), QStringLiteral("Sql1"));

  // Compared character for character, double spaces and line breaks included. Number 3 packs seven
  // fields, separated by line breaks, into one string, the first of them empty.
  const std::pair<int, const char*> strings[] = {
      {57344, "Vorn Windows Application"},
      {57345, "For Help, press F1"},
      {57346, "Select an object on which to get Help"},
      {32771, "Beautify the SQL statements"},
      {32772, "Format the text in the clipboard and paste it"},
      {32773, "Beatify a list of SQL  files"},
      {32778, "Format the SQL and copy the text to the clipboard"},
      {32780, "Set options for SQL formatting style"},
      {32781, "Save the formatting options"},
      {32789, "Format the text in clipboard"},
      {100, "OLE 2.0 initialization failed.  Make sure that the OLE libraries are the correct "
            "version."},
      {3, "\nSql\nSql Document\nsqltext  (*.txt)\n.txt\nVorn.Document\nSql Document"},
  };
  for (auto [number, text] : strings) QCOMPARE(res::String(number), QString::fromLatin1(text));
}

void FrameTest::ordinaryStartLoadsOptionsLast() {
  QTemporaryDir dir;
  QString profile = dir.path() + "/vorn.ini";
  QVERIFY(WriteFile(profile, "[Formatting Options]\nInterval=7\n"));
  QString named = dir.path() + "/named.sql";
  QVERIFY(WriteFile(named, "select 1;"));

  // Both variables must be set before InitInstance. They point into the temporary folder, which
  // keeps the test away from the user's own settings.
  qputenv("VORN_PROFILE", profile.toLocal8Bit());
  qputenv("VORN_REGISTRY", (dir.path() + "/server.ini").toLocal8Bit());
  // The options are global. Starting from the defaults means the 7 checked below has to come from
  // the profile.
  formatOptions = FormatOptions();
  {
    CVornApp app;
    // The argument is an existing, readable file, so the empty Sql1 below cannot be put down to a
    // failed open.
    QVERIFY(app.InitInstance({named}));
    QCOMPARE(formatOptions.interval, 7);
    CMainFrame* frame = app.mainFrame();
    QVERIFY(frame->isVisible());
    // One empty document; the named file stays closed.
    QCOMPARE(frame->mdiArea()->subWindowList().size(), 1);
    QCOMPARE(frame->ActiveDocument()->title(), QStringLiteral("Sql1"));
    QCOMPARE(frame->ActiveView()->GetText(), std::string());
    QVERIFY(app.m_server.registered());
    QVERIFY(!app.m_server.multiInstance());
    // Leaves nothing to save when the application is destroyed at the end of this block.
    frame->ActiveDocument()->SetModifiedFlag(false);
  }
  // Puts the defaults back, so the interval of 7 does not reach the tests that follow.
  formatOptions = FormatOptions();
}

void FrameTest::embeddingStartStaysHidden_data() {
  QTest::addColumn<QString>("arg");
  // Two switches, each written with a dash and with a slash.
  QTest::newRow("-Embedding") << "-Embedding";
  QTest::newRow("/Embedding") << "/Embedding";
  QTest::newRow("-Automation") << "-Automation";
  QTest::newRow("/Automation") << "/Automation";
}

void FrameTest::embeddingStartStaysHidden() {
  QFETCH(QString, arg);
  QTemporaryDir dir;
  QString profile = dir.path() + "/vorn.ini";
  // The profile holds a value that differs from the default. Had it been read, the comparison with
  // FormatOptions() below would fail.
  QVERIFY(WriteFile(profile, "[Formatting Options]\nInterval=7\n"));
  qputenv("VORN_PROFILE", profile.toLocal8Bit());
  qputenv("VORN_REGISTRY", (dir.path() + "/server.ini").toLocal8Bit());
  formatOptions = FormatOptions();
  CVornApp app;
  QVERIFY(app.InitInstance({arg}));
  QVERIFY(!app.mainFrame()->isVisible());
  // Unlike an ordinary start, this one opens no empty document.
  QVERIFY(app.mainFrame()->mdiArea()->subWindowList().isEmpty());
  QCOMPARE(formatOptions, FormatOptions());  // options not read
  QVERIFY(!QFile::exists(dir.path() + "/server.ini"));  // no registry update either
  // The status line exists in the hidden window too.
  ShowStatus("Treat the text as pure SQL\n");
  // The message keeps its closing line break; messageText() returns it as it was given.
  QCOMPARE(app.mainFrame()->messageText(), QStringLiteral("Treat the text as pure SQL\n"));
}

void FrameTest::menusFollowTheDocuments() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  QVERIFY(fx.started);
  QCOMPARE(frame->currentMenu(), 3);
  // The same popup objects are hung into the menu bar, so comparing pointers shows which menu is
  // up.
  QCOMPARE(frame->menuBar()->actions().first()->menu(), frame->menuPopups(3).first());
  // An ordinary start writes the registry file, which the start with -Embedding leaves out.
  QVERIFY(QFile::exists(fx.root() + "/server.ini"));

  // A modified document would bring up the save question and block the close.
  frame->ActiveDocument()->SetModifiedFlag(false);
  frame->RouteCommand(res::ID_FILE_CLOSE);
  // Delivers the closed window's deferred delete, as no event loop runs between these lines.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QCOMPARE(frame->currentMenu(), 2);
  // Menu 2 has five popups, against seven in menu 3.
  QCOMPARE(frame->menuBar()->actions().size(), 5);
  // Without a document window, the view's commands have no handler.
  QVERIFY(!frame->CommandState(res::ID_BEAUTIFY).enabled);
  QVERIFY(!frame->CommandState(res::ID_FORMAT_CLIPBOARD).enabled);
  // The items take over their commands' state in this call, so it comes before the look at
  // isEnabled().
  frame->UpdateCommandUI();
  // Popup 3 of menu 2 is Beautify; its second item is the clipboard command.
  QMenu* beautifyMenu = frame->menuPopups(2)[3];
  QCOMPARE(beautifyMenu->actions()[1]->isEnabled(), false);  // Form&at Clipboard
  QVERIFY(fx.activate());
  // Ctrl+B stays in the key table without a document. Pressing it must do nothing, and in
  // particular must bring up no message.
  QTest::keyClick(frame, Qt::Key_B, Qt::ControlModifier);
  QVERIFY(fx.messages.empty());

  QTest::keyClick(frame, Qt::Key_N, Qt::ControlModifier);
  QCOMPARE(frame->currentMenu(), 3);
  // The numbering goes on although Sql1 has been closed.
  QCOMPARE(frame->ActiveDocument()->title(), QStringLiteral("Sql2"));
}

void FrameTest::statusLineAndPrompts() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  QCOMPARE(frame->messageText(), QStringLiteral("For Help, press F1"));
  QStringList panes;
  // Pane 0 holds the message, so the three key panes start at 1.
  for (int i = 1; i <= 3; ++i) panes << frame->pane(i)->text();
  QCOMPARE(panes, QStringList({"CAP", "NUM", "SCRL"}));
  // A pane shows no text while its key is off: a reader needs a name for it
  // (here, where the state cannot be read, without "on" or "off").
  QStringList names;
  // Asks through the accessibility interface, as a screen reader would, instead of reading the
  // widget's own property.
  for (int i = 1; i <= 3; ++i)
    names << QAccessible::queryAccessibleInterface(frame->pane(i))->text(QAccessible::Name);
  QCOMPARE(names, QStringList({"Caps Lock", "Num Lock", "Scroll Lock"}));
  QCOMPARE(frame->statusBar()->objectName(), QStringLiteral("59393"));

  ShowStatus("No SQL statements found\n");
  QCOMPARE(frame->messageText(), QStringLiteral("No SQL statements found\n"));

  // A highlighted menu item puts its prompt into pane 0; leaving it, the idle text.
  QAction* beautify = frame->menuPopups(3)[2]->actions().first();
  // Qt sends this event when the pointer is over a menu item. The test sends it to the frame
  // directly, so no menu has to open.
  QStatusTipEvent tip(beautify->statusTip());
  QCoreApplication::sendEvent(frame, &tip);
  QCOMPARE(frame->messageText(), QStringLiteral("Beautify the SQL statements"));
  // An empty tip is what Qt sends when the item is left. The braces matter: with parentheses the
  // line would declare a function.
  QStatusTipEvent none{QString()};
  QCoreApplication::sendEvent(frame, &none);
  QCOMPARE(frame->messageText(), QStringLiteral("For Help, press F1"));
}

void FrameTest::dialogBarButtonsAndSaveOptions() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  auto buttons = frame->m_wndDlgBar->findChildren<QPushButton*>();
  QCOMPARE(buttons.size(), 2);
  // findChildren follows the order in which the buttons were added, so index 0 is Option and index
  // 1 is Batch.
  QCOMPARE(buttons[0]->text(), QStringLiteral("Option"));
  QCOMPARE(buttons[0]->property("vornCommand").toInt(), 1002);
  QCOMPARE(buttons[1]->text(), QStringLiteral("Batch"));
  QCOMPARE(buttons[1]->property("vornCommand").toInt(), 1015);
  // Batch lies wholly below Option, with no overlap.
  QVERIFY(buttons[1]->geometry().top() > buttons[0]->geometry().bottom());
  // The desktop's own UI font, not the serif face the template names.
  QCOMPARE(frame->m_wndDlgBar->font().family(),
           QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
  QCOMPARE(frame->m_wndDlgBar->font().pointSize(), 8);
  // Right of the client area.
  QVERIFY(frame->m_wndDlgBar->mapTo(frame, QPoint(0, 0)).x() >
          frame->mdiArea()->mapTo(frame, QPoint(0, 0)).x());

  // Changes the options in memory alone; it takes the command below to bring the value into the
  // profile.
  formatOptions.wrapLength = 66;
  QVERIFY(frame->RouteCommand(res::ID_SAVE_OPTIONS));
  // A fresh Profile reads the file again, so the 66 has to have reached the disk. A missing key
  // would give the default of 0.
  Profile saved(DefaultProfilePath());
  QCOMPARE(saved.GetInt("Formatting Options", "Wrap length", 0), 66);
  // The options are shared by the tests, so the changed wrap length is taken back.
  formatOptions = FormatOptions();
}

void FrameTest::helpIndexOpensTopic111() {
  AppFixture fx;
  platform::SetUrlOpener(RecordUrl);
  QVERIFY(fx.frame()->RouteCommand(res::ID_HELP_INDEX));
  // The opener is set for the whole process, so it is withdrawn as soon as the address has been
  // recorded.
  platform::SetUrlOpener(nullptr);
  QCOMPARE(openedUrl.fragment(), QStringLiteral("topic-111"));
  // Checks the link from both ends: the address names a local file, and that file holds the anchor
  // the fragment points to.
  QVERIFY(openedUrl.isLocalFile());
  QFile page(openedUrl.toLocalFile());
  QVERIFY(page.open(QIODevice::ReadOnly));
  QVERIFY(page.readAll().contains("id=\"topic-111\""));

  // Without a program to show the page, Help Index and F1 say so.
  platform::SetUrlOpener(NoViewer);
  for (int command : {res::ID_HELP_INDEX, res::ID_HELP}) {
    // Each command must report the failure by itself, so the message of the first may not count
    // for the second.
    fx.messages.clear();
    // The command still counts as handled when no page can be shown; the failure is told through
    // the message.
    QVERIFY(fx.frame()->RouteCommand(command));
    QCOMPARE(fx.messages, std::vector<std::string>{platform::kHelpFailed});
  }
  platform::SetUrlOpener(nullptr);
}

void FrameTest::contextHelpOpensTheTopicOfTheObjectClicked() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  platform::SetUrlOpener(RecordUrl);
  // An address left over from an earlier test must not pass for the result of this click.
  openedUrl.clear();
  QVERIFY(frame->RouteCommand(res::ID_CONTEXT_HELP));
  QVERIFY(QWhatsThis::inWhatsThisMode());
  QCOMPARE(frame->messageText(), QStringLiteral("Select an object on which to get Help"));
  // A click on the editor in help mode.
  QHelpEvent click(QEvent::WhatsThis, QPoint(5, 5), fx.view()->mapToGlobal(QPoint(5, 5)));
  // In a scroll area the viewport is the widget that gets the mouse, so the event goes there and
  // not to the view. Its position is given both in local and in global coordinates.
  QCoreApplication::sendEvent(fx.view()->viewport(), &click);
  QCOMPARE(openedUrl.fragment(), QStringLiteral("beautify"));
  // Help mode may end a little later, through the event loop, so the check is repeated until it
  // holds or times out.
  QTRY_VERIFY(!QWhatsThis::inWhatsThisMode());
  QCOMPARE(frame->messageText(), QStringLiteral("For Help, press F1"));
  platform::SetUrlOpener(nullptr);
}

void FrameTest::windowListAndRecentFiles() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  QStringList paths;
  for (const char* name : {"a.txt", "b.txt"}) {
    QString path = fx.root() + "/" + name;
    // Each file contains its own name, which lets the text check further down tell which file was
    // opened.
    QVERIFY(WriteFile(path, name));
    QVERIFY(fx.app().OpenDocumentFile(path));
    paths << QFileInfo(path).absoluteFilePath();
  }
  // The Window menu lists the document windows, the active one checked.
  QMenu* window = frame->menuPopups(3)[5];
  // The window list is brought up to date when the menu is about to show. Emitting the signal does
  // that without opening the menu.
  emit window->aboutToShow();
  QStringList listed;
  for (QAction* a : window->actions())
    if (a->property("vornWindowList").toBool() && !a->isSeparator())
      listed << a->text() + (a->isChecked() ? "*" : "");
  QCOMPARE(listed, QStringList({"&1 Sql1", "&2 a.txt", "&3 b.txt*"}));
  // The windows are the last three entries, so the third from the end is the first window.
  window->actions().value(window->actions().size() - 3)->trigger();  // "&1 Sql1"
  QCOMPARE(fx.view()->document()->title(), QStringLiteral("Sql1"));

  // The File menu lists the recent files, most recent first, in place of the grey item.
  QMenu* file = frame->menuPopups(3)[0];
  // The recent files, too, are filled in when their menu is about to show.
  emit file->aboutToShow();
  QStringList recent;
  QAction* placeholder = nullptr;
  for (QAction* a : file->actions()) {
    // One property marks the entries for files, the other the grey item they replace.
    if (a->property("vornMru").toBool()) recent << a->text();
    if (a->property("vornGrey").toBool()) placeholder = a;
  }
  // b.txt was opened last, so it comes first.
  QCOMPARE(recent, QStringList({"&1 " + paths[1], "&2 " + paths[0]}));
  QVERIFY(placeholder && !placeholder->isVisible());
  // Chosen after its window was closed, a recent file opens again.
  for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList())
    if (sub->windowTitle() == "a.txt") sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  // Three windows were open, Sql1, a.txt and b.txt; Sql1 and b.txt remain.
  QCOMPARE(frame->mdiArea()->subWindowList().size(), 2);
  for (QAction* a : file->actions())
    if (a->text() == "&2 " + paths[0]) a->trigger();
  QCOMPARE(fx.view()->document()->title(), QStringLiteral("a.txt"));
  QCOMPARE(B(fx.view()->GetText()), QByteArray("a.txt"));

  // A recent file that cannot be opened any more leaves the list.
  for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList())
    if (sub->windowTitle() == "b.txt") sub->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(QFile::remove(paths[1]));
  // Reopening a.txt moved it to the front, so the deleted b.txt is now second.
  QCOMPARE(fx.app().recentFiles(), QStringList({paths[0], paths[1]}));
  // The commands for recent files are consecutive, so FILE1 + 1 is the second entry, b.txt.
  QVERIFY(frame->RouteCommand(res::ID_FILE_MRU_FILE1 + 1));
  QCOMPARE(fx.messages.size(), size_t(1));  // the open failure, told once
  QCOMPARE(fx.app().recentFiles(), QStringList{paths[0]});

  // The list goes into the profile at exit.
  fx.app().SaveStdProfileSettings();
  Profile saved(DefaultProfilePath());
  QCOMPARE(QString::fromStdString(saved.GetString("Recent File List", "File1")), paths[0]);
  // The list had two entries before the failed open. After it the profile must hold one, with no
  // second key left behind.
  QVERIFY(!saved.HasKey("Recent File List", "File2"));
}

void FrameTest::printPreviewOpensAndCloses() {
  AppFixture fx;
  fx.view()->SetText("select a\r\nfrom t;\r\n");
  // Stays at -1 if the preview did not appear, which the comparison at the end then reports.
  int pages = -1;
  // The preview blocks RouteCommand in its own event loop, so the timer has to be started first.
  // It fires inside that loop, reads the page count and rejects the dialog, which lets the command
  // return.
  QTimer::singleShot(200, [&pages] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QPrintPreviewDialog*>(w); dialog && dialog->isVisible()) {
        if (auto* preview = dialog->findChild<QPrintPreviewWidget*>()) pages = preview->pageCount();
        dialog->reject();
      }
  });
  QVERIFY(fx.frame()->RouteCommand(res::ID_FILE_PRINT_PREVIEW));
  // Two short lines fit on one page.
  QCOMPARE(pages, 1);
  QVERIFY(fx.messages.empty());
}

// Supplies main() with a QApplication, which the widgets need, and runs the slots of FrameTest.
QTEST_MAIN(FrameTest)
#include "frame_test.moc"
