// Beautify and Beautify N Copy in a running editor.
#include <sys/resource.h>

#include <QClipboard>
#include <QtTest>
#include <csignal>

#include "app/beautify.h"
#include "app_fixture.h"
#include "res/resource_ids.h"

using namespace vorn;
using vorn::test::AppFixture;
using vorn::test::B;
using vorn::test::Crlf;

namespace {

// Drives the editor's two formatting commands end to end and checks what the user would see. Each
// test builds its own AppFixture, puts text in the view, runs a command by key press or by direct
// call, then compares the editor's text with an exact layout. Around that it checks the side
// effects: messages shown, modified flag, selection, clipboard and temporary files left behind.
// The tests also touch process-wide state, namely formatOptions, TMPDIR, the clipboard and the
// file size limit, so setup must come before the command and restoring after it.
const std::string kQuery = "select a, b from t where x = 1 and y = 2 order by a;";
// Keywords fill a column of ten characters: "SELECT" takes 6 plus 4 blanks, "ORDER BY" 8 plus 2,
// and the AND line starts with 10 blanks. The blank before each line break and the last line
// holding one blank are part of the expected result.
const std::string kQueryLaidOut = Crlf(
    "SELECT    a, b \n"
    "FROM      t \n"
    "WHERE     x = 1 \n"
    "          AND y = 2 \n"
    "ORDER BY  a; \n"
    " \n");

// Files of this process may not grow past the limit while it stands: a write
// beyond it fails (EFBIG), as on a full disk.
class FileSizeLimit {
 public:
  // The default action of SIGXFSZ ends the process, so the signal is ignored before the limit
  // drops; only then does an oversized write return an error that the code under test can handle.
  explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays, because an unprivileged process may
    // raise its soft limit again only up to the hard one.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  // Reverse order of the constructor: the limit goes back first, so the low limit never stands
  // together with the signal's old action.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int);
};

}  // namespace

class BeautifyTest : public QObject {
  Q_OBJECT

 private slots:
  void ctrlBFormatsTheWholeText();
  void selectionIsFormattedAtItsColumn();
  void selectionKeepsTheDocumentLineEnds();
  void textWithoutSqlStaysAsItIs();
  void failuresLeaveNoTemporaryFile_data();
  void failuresLeaveNoTemporaryFile();
  void resultThatCannotBeWrittenKeepsTheText();
  void execSqlLeavesStartIndentAsItWas();
  void byte255ComesBackWhole();
  void emptyEditorDisablesBeautify();
  void ctrlAIsBeautifyNCopy();
  void beautifyNCopyCopiesOnlyAfterSuccess();
};

void BeautifyTest::ctrlBFormatsTheWholeText() {
  AppFixture fx;
  // Key presses reach the command through the window's shortcuts, which need an active window.
  // Tests that call OnBeautify() directly do without this.
  QVERIFY(fx.activate());
  CVornView* view = fx.view();
  view->SetText(Crlf(kQuery + "\n"));
  // Cleared after SetText so that the IsModified() check below can only be met by Beautify itself.
  view->document()->SetModifiedFlag(false);
  view->setFocus();
  QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);

  QCOMPARE(B(view->GetText()), B(kQueryLaidOut));
  QVERIFY(!view->HasSelection());
  QVERIFY(view->document()->IsModified());
  // Formatting the whole text leaves no undo step.
  QVERIFY(!view->CanUndo());
  QVERIFY(fx.messages.empty());
  QVERIFY(fx.tempFiles().isEmpty());
}

void BeautifyTest::selectionIsFormattedAtItsColumn() {
  AppFixture fx;
  CVornView* view = fx.view();
  const std::string before = Crlf("-- header line\n") + "int host=1; ";
  const std::string line2 = "select a from t where x = 1;";
  const std::string rest = Crlf(" /* tail */ more\nlast line\n");
  const std::string text = before + line2 + Crlf("\nselect b from u;") + rest;
  view->SetText(text);
  // A value unlike the selection's column: the layout must use 12 for this run, and the option
  // must read 3 again afterwards.
  formatOptions.startIndent = 3;
  long start = long(before.size());
  long end = long(text.size() - rest.size());
  // The column counts from the last line break, not from the start of the text: the offset is 28,
  // of which "-- header line" and CR LF take 16, leaving 12 for "int host=1; ".
  QCOMPARE(ColumnOf(text, start), 12L);
  view->SetSel(start, end);

  QVERIFY(view->OnBeautify());
  std::string result = view->GetText();
  QVERIFY(result.compare(0, before.size(), before) == 0);
  // The size test comes first because the subtraction is unsigned and would wrap if the result
  // were shorter than rest.
  QVERIFY(result.size() >= rest.size() &&
          result.compare(result.size() - rest.size(), rest.size(), rest) == 0);
  long selStart, selEnd;
  view->GetSel(selStart, selEnd);
  QCOMPARE(selStart, start);
  // The new selection spans exactly the formatted text, so its end moves with the length of the
  // result while its start stays.
  QCOMPARE(selEnd, long(result.size() - rest.size()));
  std::string formatted = result.substr(size_t(selStart), size_t(selEnd - selStart));
  // The first line gets no padding since "int host=1; " already stands before it; the line of one
  // blank between the statements gets none either.
  const std::string pad(12, ' ');
  QCOMPARE(B(formatted), B(Crlf("SELECT    a \n" + pad + "FROM      t \n" + pad + "WHERE     x = 1; \n" +
                           " \n" + pad + "SELECT    b \n" + pad + "FROM      u; \n \n")));
  QCOMPARE(formatOptions.startIndent, 3);
  QVERIFY(fx.tempFiles().isEmpty());
}

void BeautifyTest::selectionKeepsTheDocumentLineEnds() {
  AppFixture fx;
  CVornView* view = fx.view();
  // The selection holds no line break; the document's are CR LF.
  const std::string head = Crlf("-- one\n");
  const std::string text = head + "select a from t;" + Crlf("\n-- two\n");
  view->SetText(text);
  // "select a from t;" is 16 characters long, so the selection is 8 to 24 and stops just before
  // the CR LF.
  view->SetSel(long(head.size()), long(head.size() + 16));
  QVERIFY(view->OnBeautify());
  QCOMPARE(B(view->GetText()), B(head + Crlf("SELECT    a \nFROM      t; \n \n\n-- two\n")));

  // An LF document gets LF.
  const std::string lfText = "-- one\nselect a from t;";
  view->SetText(lfText);
  view->SetSel(7, long(lfText.size()));
  QVERIFY(view->OnBeautify());
  QCOMPARE(B(view->GetText()), B(std::string("-- one\nSELECT    a \nFROM      t; \n \n")));
}

void BeautifyTest::textWithoutSqlStaysAsItIs() {
  AppFixture fx;
  CVornView* view = fx.view();
  const std::string text = Crlf("just some words\nand more words\n");
  view->SetText(text);
  view->document()->SetModifiedFlag(false);
  QVERIFY(!view->OnBeautify());
  QCOMPARE(view->GetText(), text);
  QCOMPARE(fx.messages, std::vector<std::string>{"Fail formatting the text"});
  // The status text is the one recorded when the message came up, so the reason must already be on
  // display by then.
  QCOMPARE(fx.statusAtMessage, std::vector<std::string>{"No SQL statements found\n"});
  QVERIFY(!view->document()->IsModified());

  fx.messages.clear();
  // Selects "some ", which has no SQL either; the message now speaks of the selected text.
  view->SetSel(5, 10);
  QVERIFY(!view->OnBeautify());
  QCOMPARE(fx.messages, std::vector<std::string>{"Fail formatting the selected text"});
  QCOMPARE(view->GetText(), text);
}

void BeautifyTest::failuresLeaveNoTemporaryFile_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("selected");
  QTest::addColumn<bool>("tmpMissing");
  QTest::addColumn<QString>("message");
  // An empty message marks the row where Beautify must succeed.
  QTest::newRow("success") << "select a from t;" << false << false << "";
  QTest::newRow("no SQL") << "no statements here" << false << false << "Fail formatting the text";
  QTest::newRow("no SQL, selected")
      << "-- x\r\nno statements here" << true << false << "Fail formatting the selected text";
  QTest::newRow("input not written")
      << "select a from t;" << false << true << "Formating Failed:Code=101!";
  // The column preset for the selection must not outlast the failed run.
  QTest::newRow("input not written, selected")
      << "-- x\r\n   select a from t;" << true << true << "Formating Failed:Code=101!";
  // Each short line comes back three times as long: the result is over the editor's limit.
  QTest::newRow("result too large")
      << QString("select a from t;\r\n").repeated(620000 / 18) << false << false
      << "The file is too large to open.";
}

void BeautifyTest::failuresLeaveNoTemporaryFile() {
  QFETCH(QString, text);
  QFETCH(bool, selected);
  QFETCH(bool, tmpMissing);
  QFETCH(QString, message);
  AppFixture fx;
  CVornView* view = fx.view();
  view->SetText(text.toStdString());
  // The selection starts after the first line break, at column 3.
  if (selected) view->SetSel(long(text.indexOf('\n')) + 4, long(text.size()));
  // Set after the fixture is built, as the path comes from it, and before the run, which then has
  // no directory to write its input to.
  if (tmpMissing) qputenv("TMPDIR", (fx.root() + "/missing").toLocal8Bit());
  bool ok = view->OnBeautify();
  QCOMPARE(ok, message.isEmpty());
  if (!ok) {
    QCOMPARE(fx.messages, std::vector<std::string>{message.toStdString()});
    QCOMPARE(view->GetText(), text.toStdString());
  }
  QCOMPARE(fx.tempFiles(), QStringList());
  // Nothing of the run outlasts it: the next Beautify of a whole text starts
  // at column 0.
  qputenv("TMPDIR", fx.tmpDir().toLocal8Bit());
  view->SetText("select a from t;");
  QVERIFY(view->OnBeautify());
  QCOMPARE(B(view->GetText()), B(std::string("SELECT    a \nFROM      t; \n \n")));
}

void BeautifyTest::resultThatCannotBeWrittenKeepsTheText() {
  AppFixture fx;
  CVornView* view = fx.view();
  // The selection and its laid-out form fit under the limit; the text put
  // together around it does not.
  std::string before;
  // 400 lines of 24 bytes make 9600, well above the limit of 4096 set below, while the selection
  // has only 16.
  for (int i = 0; i < 400; ++i) before += Crlf("-- a line of host text\n");
  const std::string text = before + "select a from t;";
  view->SetText(text);
  view->SetSel(long(before.size()), long(text.size()));
  view->document()->SetModifiedFlag(false);
  bool ok;
  {
    // The inner block lifts the limit before the checks, since a failing QVERIFY returns at once
    // and the test log may be a file too.
    FileSizeLimit limit(4096);
    ok = view->OnBeautify();
  }
  QVERIFY(!ok);
  QCOMPARE(fx.messages, std::vector<std::string>{"Formating Failed:Code=101!"});
  QCOMPARE(view->GetText().size(), text.size());
  QVERIFY(view->GetText() == text);
  QVERIFY(!view->document()->IsModified());
  QCOMPARE(fx.tempFiles(), QStringList());
}

void BeautifyTest::execSqlLeavesStartIndentAsItWas() {
  AppFixture fx;
  CVornView* view = fx.view();
  // A nonzero value, so that a run which resets the option to 0 shows up in the last check.
  formatOptions.startIndent = 2;
  view->SetText(Crlf("int x;\n    EXEC SQL select a from t;\nint y;\n"));
  QVERIFY(view->OnBeautify());
  QVERIFY(view->GetText().find("EXEC SQL SELECT") != std::string::npos);
  QCOMPARE(formatOptions.startIndent, 2);
}

void BeautifyTest::byte255ComesBackWhole() {
  AppFixture fx;
  CVornView* view = fx.view();
  // Held in a signed char, byte 255 equals -1, the usual value of EOF, so a careless reading loop
  // would end the text in the middle of the literal.
  const std::string text = Crlf("select 'caf\xff' from t;\n");
  view->SetText(text);
  // Shows that the editor alone keeps the byte, so a failure further down points to the
  // formatting.
  QCOMPARE(view->GetText(), text);
  QVERIFY(view->OnBeautify());
  QCOMPARE(B(view->GetText()), B(Crlf("SELECT    'caf\xff' \nFROM      t; \n \n")));
}

void BeautifyTest::emptyEditorDisablesBeautify() {
  AppFixture fx;
  QVERIFY(fx.activate());
  CVornView* view = fx.view();
  QVERIFY(!fx.frame()->CommandState(res::ID_BEAUTIFY).enabled);
  QVERIFY(!fx.frame()->CommandState(res::ID_BEAUTIFY_N_COPY).enabled);
  view->setFocus();
  // With the commands disabled both shortcuts must do nothing at all, not even report a failure.
  QTest::keyClick(view, Qt::Key_B, Qt::ControlModifier);
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QVERIFY(fx.messages.empty());
  QCOMPARE(view->GetText(), std::string());
  QVERIFY(fx.tempFiles().isEmpty());

  // One character is enough: the command's state depends on there being text, not on its being
  // SQL.
  view->SetText("x");
  QVERIFY(fx.frame()->CommandState(res::ID_BEAUTIFY).enabled);
  // CommandState() is worked out on request, but the toolbar button follows only when the commands
  // are updated.
  fx.frame()->UpdateCommandUI();
  // Relies on Beautify being the last action of the toolbar; the next check catches a button added
  // after it.
  QAction* button = fx.frame()->m_wndToolBar->actions().last();
  QCOMPARE(button->property("vornCommand").toInt(), res::ID_BEAUTIFY);
  QVERIFY(button->isEnabled());
}

void BeautifyTest::ctrlAIsBeautifyNCopy() {
  AppFixture fx;
  QVERIFY(fx.activate());
  CVornView* view = fx.view();
  view->SetText(Crlf(kQuery + "\n"));
  view->setFocus();
  QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
  QCOMPARE(B(QApplication::clipboard()->text().toStdString()), B(kQueryLaidOut));
  QCOMPARE(B(view->GetText()), B(kQueryLaidOut));
  QVERIFY(!view->HasSelection());

  // The editor's keys that the table takes over still do their job through it.
  QTest::keyClicks(view, "x");
  // Takes back only the typed "x"; the laid-out text must remain.
  QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(B(view->GetText()), B(kQueryLaidOut));
}

void BeautifyTest::beautifyNCopyCopiesOnlyAfterSuccess() {
  AppFixture fx;
  CVornView* view = fx.view();
  QClipboard* clipboard = QApplication::clipboard();
  // A marker that shows whether the failed run touched the clipboard.
  clipboard->setText(QStringLiteral("before"));
  view->SetText("no statements here");
  view->OnBeautifyNCopy();
  QCOMPARE(clipboard->text(), QStringLiteral("before"));
  QCOMPARE(fx.messages, std::vector<std::string>{"Fail formatting the text"});

  fx.messages.clear();
  view->SetText(Crlf(kQuery + "\n"));
  view->OnBeautifyNCopy();
  QCOMPARE(B(clipboard->text().toStdString()), B(kQueryLaidOut));
  QCOMPARE(fx.messages,
           std::vector<std::string>{"The formatted text is copied into the clipboard."});
  QVERIFY(!view->HasSelection());
}

// Runs the private slots as tests. The moc output is included because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(BeautifyTest)
#include "beautify_test.moc"
