// Paste Beautified, Format Clipboard and the editor's context menu.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>
#include <QtTest>

#include "app_fixture.h"
#include "res/resource_ids.h"

using namespace vorn;
using vorn::test::AppFixture;
using vorn::test::B;
using vorn::test::Crlf;

namespace {

const QString kQuery = QStringLiteral("select a, b from t where x = 1 and y = 2 order by a;");
// The layout of kQuery; a text without a line break comes back with line feeds.
const std::string kQueryLaidOut =
    "SELECT    a, b \n"
    "FROM      t \n"
    "WHERE     x = 1 \n"
    "          AND y = 2 \n"
    "ORDER BY  a; \n"
    " \n";

QClipboard* Clipboard() { return QApplication::clipboard(); }
std::string ClipboardText() { return Clipboard()->text().toStdString(); }

// What a context menu showed: its items ("-" for a separator), and whether
// one was shown at all.
struct ShownMenu {
  bool shown = false;
  QStringList items;
};

// Runs deliver (which should open a context menu), reads the menu that comes
// up and closes it, first triggering the item named choose when given.
template <typename Deliver>
ShownMenu ReadContextMenu(Deliver deliver, const QString& choose = {}) {
  ShownMenu result;
  QTimer::singleShot(0, [&] {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    if (!menu) return;
    result.shown = true;
    for (QAction* action : menu->actions()) {
      result.items << (action->isSeparator() ? QStringLiteral("-") : action->text());
      if (!choose.isEmpty() && action->text() == choose) action->trigger();
    }
    menu->close();
  });
  deliver();
  QCoreApplication::processEvents();  // the timer runs here when no menu did
  return result;
}

ShownMenu RightClick(CVornView* view, const QString& choose = {}) {
  return ReadContextMenu(
      [view] { QTest::mouseClick(view->viewport(), Qt::RightButton, {}, QPoint(40, 5)); },
      choose);
}

}  // namespace

class ClipboardTest : public QObject {
  Q_OBJECT

 private slots:
  void pasteBeautifiedReplacesTheSelectionAsOneStep();
  void formatClipboardTwiceFormatsTheFormattedText();
  void failuresLeaveEditorAndClipboard_data();
  void failuresLeaveEditorAndClipboard();
  void charactersBeyondLatin1SurviveTheClipboard();
  void commandsNeedOnlyADocumentWindow();
  void contextMenuItems_data();
  void contextMenuItems();
  void contextMenuRoutesTheChosenCommand();
  void stockContextMenuIsNotShown();
};

void ClipboardTest::pasteBeautifiedReplacesTheSelectionAsOneStep() {
  AppFixture fx;
  QVERIFY(fx.activate());
  CVornView* view = fx.view();
  const std::string before = Crlf("-- head\nold text\n-- tail\n");
  view->SetText(before);
  view->SetSel(9, 17);  // "old text"
  view->document()->SetModifiedFlag(false);
  Clipboard()->setText(kQuery);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_F, Qt::ControlModifier);

  // The clipboard holds the formatted text, not the copied one; the editor
  // got it with its own line ends, in place of the selection.
  QCOMPARE(B(ClipboardText()), B(kQueryLaidOut));
  QCOMPARE(B(view->GetText()), B(Crlf("-- head\n" + kQueryLaidOut + "\n-- tail\n")));
  QVERIFY(view->document()->IsModified());
  QVERIFY(fx.messages.empty());
  QVERIFY(fx.tempFiles().isEmpty());

  view->undo();  // one step takes it all back
  QCOMPARE(B(view->GetText()), B(before));
  view->undo();
  QCOMPARE(B(view->GetText()), B(before));

  // Without a selection the text goes in at the caret.
  view->SetText("ab");
  view->SetSel(1, 1);
  Clipboard()->setText(kQuery);
  view->OnPasteBeautified();
  QCOMPARE(B(view->GetText()), B("a" + Crlf(kQueryLaidOut) + "b"));
}

void ClipboardTest::formatClipboardTwiceFormatsTheFormattedText() {
  AppFixture fx;
  QVERIFY(fx.activate());
  CVornView* view = fx.view();
  view->SetText("unchanged");
  formatOptions.keywordCase = 2;  // lower case: the second run changes the text again
  Clipboard()->setText(kQuery.toUpper());
  view->setFocus();
  QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
  const std::string first = ClipboardText();
  QVERIFY(first.starts_with("select    A, B \nfrom      T \n"));

  formatOptions.keywordCase = 0;
  QTest::keyClick(view, Qt::Key_Q, Qt::ControlModifier);
  const std::string second = ClipboardText();
  // The input was the first result: its empty last line stays one more.
  QVERIFY2(second.starts_with("SELECT    A, B \nFROM      T \n"), second.c_str());
  QVERIFY(second != first);

  QCOMPARE(fx.messages, std::vector<std::string>(2, "Formatted the text in clipboard!"));
  QCOMPARE(B(view->GetText()), B("unchanged"));
  QVERIFY(fx.tempFiles().isEmpty());
}

void ClipboardTest::failuresLeaveEditorAndClipboard_data() {
  QTest::addColumn<bool>("hasText");
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QString>("status");
  QTest::newRow("empty clipboard") << false << QString() << QStringLiteral("For Help, press F1");
  QTest::newRow("text without SQL") << true << QStringLiteral("just some words, no statement")
                                    << QStringLiteral("No SQL statements found\n");
}

void ClipboardTest::failuresLeaveEditorAndClipboard() {
  QFETCH(bool, hasText);
  QFETCH(QString, clipboard);
  QFETCH(QString, status);
  AppFixture fx;
  CVornView* view = fx.view();
  view->SetText("some text");
  view->SetSel(0, 4);
  view->document()->SetModifiedFlag(false);
  if (hasText)
    Clipboard()->setText(clipboard);
  else
    Clipboard()->clear();

  view->OnPasteBeautified();  // quiet
  QVERIFY(fx.messages.empty());
  view->OnFormatClipboard();
  QCOMPARE(fx.messages, std::vector<std::string>{"Fail formatting the text"});
  QCOMPARE(fx.frame()->messageText(), status);

  QCOMPARE(B(view->GetText()), B("some text"));
  long start, end;
  view->GetSel(start, end);
  QCOMPARE(start, 0L);
  QCOMPARE(end, 4L);
  QVERIFY(!view->document()->IsModified());
  const QMimeData* data = Clipboard()->mimeData();
  QCOMPARE(data && data->hasText(), hasText);
  QCOMPARE(Clipboard()->text(), clipboard);
  QVERIFY(fx.tempFiles().isEmpty());
}

void ClipboardTest::charactersBeyondLatin1SurviveTheClipboard() {
  AppFixture fx;
  Clipboard()->setText(QStringLiteral("select prix_€, nom from t where nom = 'Łódź';"));
  fx.view()->OnFormatClipboard();
  QCOMPARE(fx.messages, std::vector<std::string>{"Formatted the text in clipboard!"});
  QCOMPARE(Clipboard()->text(), QStringLiteral("SELECT    prix_€, nom \n"
                                               "FROM      t \n"
                                               "WHERE     nom = 'Łódź'; \n"
                                               " \n"));

  // Into the editor and back out: the editor holds the characters as UTF-8
  // bytes, and Copy gives the same characters to other programs.
  CVornView* view = fx.view();
  Clipboard()->setText(QStringLiteral("select prix_€ from t where nom = 'Łódź';"));
  view->OnPasteBeautified();
  QCOMPARE(B(view->GetText()), B(Crlf("SELECT    prix_\xE2\x82\xAC \n"
                                      "FROM      t \n"
                                      "WHERE     nom = '\xC5\x81\xC3\xB3" "d\xC5\xBA'; \n"
                                      " \n")));
  view->SetText("-- \xC5\x81\xC3\xB3" "d\xC5\xBA \xE2\x82\xAC");
  view->selectAll(true);
  view->copy();
  QCOMPARE(Clipboard()->text(), QStringLiteral("-- Łódź €"));
}

void ClipboardTest::commandsNeedOnlyADocumentWindow() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  Clipboard()->clear();
  QVERIFY(fx.view()->GetText().empty());
  // An empty editor and an empty clipboard: both are still offered.
  QVERIFY(frame->CommandState(res::ID_PASTE_BEAUTIFIED).enabled);
  QVERIFY(frame->CommandState(res::ID_FORMAT_CLIPBOARD).enabled);
  QVERIFY(!frame->CommandState(res::ID_EDIT_PASTE).enabled);
}

void ClipboardTest::contextMenuItems_data() {
  QTest::addColumn<bool>("typed");
  QTest::addColumn<bool>("selection");
  QTest::addColumn<bool>("clipboard");
  QTest::addColumn<QStringList>("items");
  QTest::newRow("nothing") << false << false << false
                           << QStringList{"Select All", "-", "Beautify All", "Beautify N Copy"};
  QTest::newRow("selection") << false << true << false
                             << QStringList{"Cut", "Clear", "Copy", "Select All", "-",
                                            "Beautify Selection", "Beautify N Copy"};
  QTest::newRow("clipboard text") << false << false << true
                                  << QStringList{"Paste", "Select All", "-", "Beautify All",
                                                 "Paste Beautified", "Beautify N Copy"};
  QTest::newRow("after typing, all") << true << true << true
                                     << QStringList{"Undo", "-", "Cut", "Clear", "Copy",
                                                    "Paste", "Select All", "-",
                                                    "Beautify Selection", "Paste Beautified",
                                                    "Beautify N Copy"};
}

void ClipboardTest::contextMenuItems() {
  QFETCH(bool, typed);
  QFETCH(bool, selection);
  QFETCH(bool, clipboard);
  QFETCH(QStringList, items);
  AppFixture fx;
  CVornView* view = fx.view();
  view->SetText("select a from t;\r\n");
  if (typed) QTest::keyClicks(view, "x");
  view->SetSel(selection ? 2 : 5, 5);
  if (clipboard)
    Clipboard()->setText(QStringLiteral("anything"));
  else
    Clipboard()->clear();

  ShownMenu menu = RightClick(view);
  QVERIFY(menu.shown);
  QCOMPARE(menu.items, items);
  // The press went no further: caret and selection are where they were.
  long start, end;
  view->GetSel(start, end);
  QCOMPARE(start, selection ? 2L : 5L);
  QCOMPARE(end, 5L);
  QVERIFY(fx.messages.empty());
}

void ClipboardTest::contextMenuRoutesTheChosenCommand() {
  AppFixture fx;
  CVornView* view = fx.view();
  const std::string text = Crlf("-- keep\nselect a, b from t;\n");
  view->SetText(text);
  view->SetSel(9, long(text.size()));
  QCOMPARE(RightClick(view, QStringLiteral("Beautify Selection")).shown, true);
  QCOMPARE(B(view->GetText()), B(Crlf("-- keep\nSELECT    a, b \nFROM      t; \n \n")));

  // Beautify All on an empty editor: Beautify's update rule refuses it.
  view->SetText("");
  QCOMPARE(RightClick(view, QStringLiteral("Beautify All")).shown, true);
  QVERIFY(fx.messages.empty());
}

void ClipboardTest::stockContextMenuIsNotShown() {
  AppFixture fx;
  CVornView* view = fx.view();
  view->SetText("select a from t;");
  // The menu a mouse asks for came with the press: the event that follows it
  // opens nothing, the editor component's own menu included.
  ShownMenu menu = ReadContextMenu([view] {
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(40, 5), QPoint(40, 5));
    QApplication::sendEvent(view->viewport(), &event);
  });
  QVERIFY(!menu.shown);
  // The keyboard's opens the view's own.
  menu = ReadContextMenu([view] {
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(0, 0), QPoint(0, 0));
    QApplication::sendEvent(view->viewport(), &event);
  });
  QVERIFY(menu.shown);
  QCOMPARE(menu.items.last(), QStringLiteral("Beautify N Copy"));
}

QTEST_MAIN(ClipboardTest)
#include "clipboard_test.moc"
