// Documents: titles, saving and reopening byte for byte, refused files,
// the server item and the in-place frame.
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QSizeGrip>
#include <QStandardPaths>
#include <QToolBar>
#include <QtTest>
#include <Qsci/qsciprinter.h>

#include "app/document_template.h"
#include "app/in_place_frame.h"
#include "app/vorn_server_item.h"
#include "app_fixture.h"
#include "../support/fault_disk.h"
#include "platform/ole.h"
#include "res/qt_resources.h"

using namespace vorn;
using vorn::test::AppFixture;
using vorn::test::B;
using vorn::test::WriteFile;

namespace {
// SavePrompt cannot see a test's local variables, so a test stores the path here before it
// triggers a save.
QString savePath;
// Ignores its argument and answers with savePath at once, so saving an unnamed document needs no
// dialog.
QString SavePrompt(const QString&) { return savePath; }

// A container's storage for one embedded object.
struct TestSite : platform::OleContainerSite {
  // Both the text that Load hands out and the text the last SaveObject left. A test can fill it
  // before opening the object and read it back afterwards.
  QByteArray bytes;
  // Counts SaveObject calls, so a test can tell one update from two without relying on the bytes.
  int saves = 0;
  QByteArray Load() const override { return bytes; }
  void SaveObject(const QByteArray& b) override {
    bytes = b;
    ++saves;
  }
  // This name shows up in the object's window title, as in "Sql Document in Report1".
  QString ContainerName() const override { return QStringLiteral("Report1"); }
};

// Titles come in subWindowList()'s default order, which is creation order, so callers may compare
// whole lists.
QStringList WindowTitles(CMainFrame* frame) {
  QStringList titles;
  for (QMdiSubWindow* sub : frame->mdiArea()->subWindowList()) titles << sub->windowTitle();
  return titles;
}

// Fails the test instead of hanging when a modal question comes up.
bool closeAnyQuestion(bool& asked) {
  // A modal box runs its own event loop, so the timer still fires while the tested call is blocked
  // inside it. A box that is open after 300 ms sets the flag and is closed, which lets that call
  // return.
  QTimer::singleShot(300, [&asked] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      asked = true;
      box->close();
    }
  });
  return true;
}
}  // namespace

// Qt Test calls these private slots as test functions. Each test builds its own AppFixture, which
// starts with one empty document titled Sql1, so title numbers and window counts do not depend on
// the tests before it.
class DocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void newDocumentsAreNumbered();
  void saveAndReopenByteForByte();
  void saveThatCannotFinishKeepsTheFile();
  // Qt Test links a test to its rows by name: the slot with the suffix _data fills the table, then
  // the slot without it runs once for each row.
  void fileOfOneMegabyteIsRefused_data();
  void fileOfOneMegabyteIsRefused();
  void typingMarksModified();
  void templateStrings();
  void serverItemIsAnEmptySquare();
  void inPlaceFrameBars();
  void printsTheText();
  void mailToOnlyWithXdgEmail();
  void newWindowShowsTheSameText();
  void embeddedObjectUpdatesTheContainer();
  void cancelAtExitKeepsEveryDocument();
};

void DocumentTest::newDocumentsAreNumbered() {
  AppFixture fx;
  QCOMPARE(fx.view()->document()->title(), QStringLiteral("Sql1"));
  // The frame's caption joins the application name and the title of the active document.
  QCOMPARE(fx.frame()->windowTitle(), QStringLiteral("Vorn Windows Application - Sql1"));
  fx.frame()->RouteCommand(res::ID_FILE_NEW);
  QCOMPARE(fx.view()->document()->title(), QStringLiteral("Sql2"));
  QCOMPARE(fx.frame()->mdiArea()->subWindowList().size(), 2);
}

void DocumentTest::saveAndReopenByteForByte() {
  AppFixture fx;
  // The text mixes CR LF, an empty line, a lone LF, a tab and the byte 0xff, which is not valid
  // UTF-8. Converting the line ends or the character set on the way to disk or back would
  // therefore show.
  const std::string text = "select a\r\nfrom t;\r\n\r\n\xff\tend\n";
  fx.view()->SetText(text);
  savePath = fx.root() + "/query.txt";
  // A new document has no path yet, so its first save asks for a name. The prompt is set on the
  // class, not on this document, and is taken out again right after the save.
  CVornDoc::SetSaveNamePrompt(SavePrompt);
  QVERIFY(fx.frame()->RouteCommand(res::ID_FILE_SAVE));
  CVornDoc::SetSaveNamePrompt(nullptr);
  QCOMPARE(fx.view()->document()->title(), QStringLiteral("query.txt"));
  QVERIFY(!fx.view()->document()->IsModified());
  QFile file(savePath);
  // Opened without QIODevice::Text, so Qt leaves the line ends as they are on disk.
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray(text.data(), qsizetype(text.size())));
  file.close();

  fx.frame()->RouteCommand(res::ID_FILE_CLOSE);
  // The closed window waits for a deferred delete and no event loop is running here, so the delete
  // is delivered by hand before the window list is checked.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(fx.frame()->mdiArea()->subWindowList().isEmpty());
  // The menu follows the documents: the main frame's menu while none is open, the document menu
  // again once the file has been reopened.
  QCOMPARE(fx.frame()->currentMenu(), res::IDR_MAINFRAME);
  CVornDoc* doc = fx.app().OpenDocumentFile(savePath);
  QVERIFY(doc);
  QCOMPARE(doc->view()->GetText(), text);
  QVERIFY(!doc->IsModified());
  QCOMPARE(fx.frame()->currentMenu(), res::IDR_DOCTYPE);
  // value(0) yields an empty string for an empty list, so a missing entry fails the comparison
  // instead of stopping the program.
  QCOMPARE(fx.app().recentFiles().value(0), QFileInfo(savePath).absoluteFilePath());
}

// A full disk or a failed flush or rename while saving: the message says
// so, the file keeps its text and mode, the document stays modified, and
// nothing is left beside the file.
void DocumentTest::saveThatCannotFinishKeepsTheFile() {
  using vorn::testing::DiskOp;
  AppFixture fx;
  const QString folder = fx.root() + "/docs";
  QVERIFY(QDir().mkpath(folder));
  savePath = folder + "/query.txt";
  fx.view()->SetText("old\n");
  CVornDoc::SetSaveNamePrompt(SavePrompt);
  QVERIFY(fx.frame()->RouteCommand(res::ID_FILE_SAVE));
  CVornDoc::SetSaveNamePrompt(nullptr);
  // With the common umask 022 a newly made file gets mode 0644. Setting 0640 first makes it
  // visible if a save loses the mode of the file it replaces.
  QCOMPARE(::chmod(QFile::encodeName(savePath).constData(), 0640), 0);
  // Each round makes the save fail at a different disk operation. The file must still hold "old"
  // at the end of a round, so the next one starts from the same state on disk.
  for (const vorn::testing::Fault& fault : {vorn::testing::Fault{DiskOp::kWrite, 1, ENOSPC},
                                             vorn::testing::Fault{DiskOp::kSync, 1, EIO},
                                             vorn::testing::Fault{DiskOp::kRename, 1, EIO}}) {
    fx.view()->SetText("new text\n");
    // Emptied for each round, because the comparison below expects exactly one message.
    fx.messages.clear();
    {
      // The faulty disk lives just as long as the save. The checks below read the file after it is
      // gone.
      vorn::testing::FaultDisk disk(fault);
      fx.frame()->RouteCommand(res::ID_FILE_SAVE);
    }
    QCOMPARE(fx.messages, std::vector<std::string>{"Failed to save document " + savePath.toStdString() + "."});
    QVERIFY(fx.view()->document()->IsModified());
    QFile file(savePath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("old\n"));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(savePath).constData(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permissions along with the
    // setuid, setgid and sticky bits.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
    // QDir::Hidden is needed to notice a leftover temporary file whose name begins with a point.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{"query.txt"});
  }
}

void DocumentTest::fileOfOneMegabyteIsRefused_data() {
  QTest::addColumn<int>("size");
  QTest::addColumn<bool>("opens");
  // The two rows sit on either side of the limit: 1024 * 1024 is 1,048,576, so a file one byte
  // smaller still opens and a file of exactly that size is refused.
  QTest::newRow("1,048,575 bytes") << 1048575 << true;
  QTest::newRow("1,048,576 bytes") << 1048576 << false;
}

void DocumentTest::fileOfOneMegabyteIsRefused() {
  QFETCH(int, size);
  QFETCH(bool, opens);
  AppFixture fx;
  QString path = fx.root() + "/big.txt";
  QVERIFY(WriteFile(path, QByteArray(size, 'x')));
  // Counted before the open, so the refused case can show that no extra window stays behind.
  int windows = fx.frame()->mdiArea()->subWindowList().size();
  CVornDoc* doc = fx.app().OpenDocumentFile(path);
  QCOMPARE(doc != nullptr, opens);
  // Windows waiting for a deferred delete go now, so that the count below is settled.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (opens) {
    // QCOMPARE wants the same type on both sides, hence the cast to long.
    QCOMPARE(doc->view()->GetTextLength(), long(size));
    QVERIFY(fx.messages.empty());
  } else {
    QCOMPARE(fx.messages, std::vector<std::string>{"The file is too large to open."});
    QCOMPARE(fx.frame()->mdiArea()->subWindowList().size(), windows);
  }
}

void DocumentTest::typingMarksModified() {
  AppFixture fx;
  CVornView* view = fx.view();
  view->SetText("abc");
  // Cleared after SetText, so that the key press below is the one thing that can set the flag.
  view->document()->SetModifiedFlag(false);
  view->SetSel(0, 0);
  // Backspace at the very start changes nothing but is a typed character.
  QTest::keyClick(view, Qt::Key_Backspace);
  QCOMPARE(view->GetText(), std::string("abc"));
  QVERIFY(view->document()->IsModified());
  // The editor's line breaks are CR LF.
  view->SetText("");
  QTest::keyClick(view, Qt::Key_Return);
  QCOMPARE(view->GetText(), std::string("\r\n"));
}

void DocumentTest::templateStrings() {
  AppFixture fx;
  DocTemplate* t = fx.app().docTemplate();
  // The values checked here are the fields of resource string 3, split at its line breaks. That
  // string begins with a line break, so the first field, the window title, is empty.
  QCOMPARE(t->GetDocString(DocTemplate::windowTitle), QString());
  QCOMPARE(t->GetDocString(DocTemplate::docName), QStringLiteral("Sql"));
  QCOMPARE(t->GetDocString(DocTemplate::fileNewName), QStringLiteral("Sql Document"));
  const QStringList filters = t->FileFilters();
  QCOMPARE(filters.size(), 2);
  QCOMPARE(filters[0], QStringLiteral("sqltext  (*.txt)"));
  QVERIFY(filters[1].startsWith(QStringLiteral("All Files (")));
  // The file dialogs match the patterns in the parentheses: "All Files" must
  // show every name, with a point or without.
  const auto patterns = [](const QString& filter) {
    // Takes what stands between the last pair of parentheses. In "sqltext  (*.txt)" they are at 9
    // and 15, so mid(10, 5) gives "*.txt"; several patterns would be split at the spaces.
    const qsizetype open = filter.lastIndexOf('('), close = filter.lastIndexOf(')');
    return filter.mid(open + 1, close - open - 1).split(' ', Qt::SkipEmptyParts);
  };
  // "query" is the telling case: a pattern such as *.* would miss it, because it has no point.
  for (const char* name : {"query", "q.sql", "readme.", ".vorn.ini"})
    QVERIFY2(QDir::match(patterns(filters[1]), QString::fromLatin1(name)), name);
  QVERIFY(!QDir::match(patterns(filters[0]), QStringLiteral("q.sql")));
  QCOMPARE(t->GetDocString(DocTemplate::filterExt), QStringLiteral(".txt"));
  QCOMPARE(t->GetDocString(DocTemplate::regFileTypeId), QStringLiteral("Vorn.Document"));
  QCOMPARE(t->GetDocString(DocTemplate::regFileTypeName), QStringLiteral("Sql Document"));
}

void DocumentTest::serverItemIsAnEmptySquare() {
  AppFixture fx;
  CVornDoc* doc = fx.view()->document();
  fx.view()->SetText("select 1;\r\n");
  // The unique_ptr takes over the item that OnGetEmbeddedItem returns.
  std::unique_ptr<CVornSrvrItem> item(doc->OnGetEmbeddedItem());
  QSize size;
  QVERIFY(item->OnGetExtent(DrawAspect::kContent, size));
  QCOMPARE(size, QSize(3000, 3000));
  // An extent exists for the content aspect; for the icon aspect the call reports failure.
  QVERIFY(!item->OnGetExtent(DrawAspect::kIcon, size));

  QImage image(60, 60, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QVERIFY(item->OnDraw(&painter, size));
  // OnDraw maps the whole extent onto the device, so 3000 logical units cover 60 pixels, 50 units
  // to a pixel. This has to be read before end(), while the painter is still active.
  QCOMPARE(painter.window(), QRect(0, 0, 3000, 3000));
  painter.end();
  // The centre is still the white from fill() although the document has text: the item does not
  // paint over it.
  QCOMPARE(image.pixel(30, 30), QColor(Qt::white).rgb());

  Archive stored{Archive::kStore, {}};
  item->Serialize(stored);
  // The embedded item stores the document's text as it is, with no header or length before it.
  QCOMPARE(stored.bytes, QByteArray("select 1;\r\n"));
  // An item built with false shares the same document, yet it writes nothing when serialized.
  CVornSrvrItem linked(doc, false);
  Archive none{Archive::kStore, {}};
  linked.Serialize(none);
  QVERIFY(none.bytes.isEmpty());
}

void DocumentTest::inPlaceFrameBars() {
  AppFixture fx;
  QMainWindow container;  // stands in for the container's frame
  CInPlaceFrame frame;
  // Zero means that the window was created, as with a WM_CREATE handler.
  QCOMPARE(frame.OnCreate(), 0);
  QCOMPARE(frame.resizeBar()->objectName(), QStringLiteral("59395"));
  QVERIFY(frame.acceptDrops());
  QVERIFY(frame.OnCreateControlBars(&container, nullptr));
  QStringList buttons;
  // Separators are written as 0, so the comparison covers the grouping of the buttons as well as
  // their order.
  for (QAction* a : frame.toolBar()->actions())
    buttons << (a->isSeparator() ? QStringLiteral("0") : QString::number(res::CommandOf(a)));
  // Cut, Copy, Paste, a separator, About, and the command that Shift+F1 also sends.
  QCOMPARE(buttons.join(','), QStringLiteral("57635,57634,57637,0,57664,57669"));
  // The tool bar sits in the container's window, not in the in-place frame that created it.
  QCOMPARE(container.toolBarArea(frame.toolBar()), Qt::TopToolBarArea);

  // The container's groups merged with menu 4.
  QMenu file("&File"), object("&Object"), window("&Window");
  // The container supplies File, Object and Window, and menu 4 supplies Edit and Help. The merged
  // bar interleaves them, as the titles below show.
  frame.BuildSharedMenu(container.menuBar(), {&file}, {&object}, {&window});
  QStringList titles;
  for (QAction* a : container.menuBar()->actions()) titles << a->text();
  QCOMPARE(titles, QStringList({"&File", "&Edit", "&Object", "&Window", "&Help"}));

  // The server's items reach the view the frame hosts.
  auto* doc = new CVornDoc(fx.app().docTemplate());
  auto* view = new CVornView(doc);
  doc->AttachView(view);
  frame.SetView(view);
  view->SetText("abc");
  // Selects just the "a", so Cut leaves "bc".
  view->SetSel(0, 1);
  // Index 1 is Edit, as the comparison of the titles has just confirmed.
  QMenu* edit = container.menuBar()->actions()[1]->menu();
  for (QAction* a : edit->actions())
    if (res::CommandOf(a) == res::ID_EDIT_CUT) a->trigger();
  QCOMPARE(B(view->GetText()), QByteArray("bc"));
  doc->SetModifiedFlag(false);
}

void DocumentTest::printsTheText() {
  AppFixture fx;
  fx.view()->SetText("select a from t;\r\n");
  QsciPrinter printer(QPrinter::HighResolution);
  // PDF output lets the print path run without a printer. The test checks that a file with some
  // content results, not what the page looks like.
  printer.setOutputFormat(QPrinter::PdfFormat);
  QString pdf = fx.root() + "/out.pdf";
  printer.setOutputFileName(pdf);
  QVERIFY(fx.view()->PrintTo(printer));
  QVERIFY(QFileInfo(pdf).size() > 0);
}

void DocumentTest::mailToOnlyWithXdgEmail() {
  AppFixture fx;
  QAction* mail = nullptr;
  // The first popup of menu 3 is File, which holds Mail To.
  for (QAction* a : fx.frame()->menuPopups(3)[0]->actions())
    if (res::CommandOf(a) == res::ID_FILE_SEND_MAIL) mail = a;
  QVERIFY(mail);
  // The hidden state can be checked just on a machine without xdg-email. Elsewhere this block is
  // skipped and the rest of the test still runs.
  if (QStandardPaths::findExecutable("xdg-email").isEmpty()) {
    fx.frame()->UpdateCommandUI();
    QVERIFY(!mail->isVisible());
    QVERIFY(!fx.frame()->RouteCommand(res::ID_FILE_SEND_MAIL));
  }

  // A stand-in xdg-email that writes down its arguments.
  QString script = fx.root() + "/xdg-email";
  QString argsFile = fx.root() + "/args";
  // printf repeats its format for each argument, so the file gets one argument per line.
  QVERIFY(WriteFile(script, QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > '") +
                                argsFile.toLocal8Bit() + "'\n"));
  QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The variable names the program to run in place of the installed xdg-email.
  qputenv("VORN_XDG_EMAIL", script.toLocal8Bit());
  fx.view()->SetText("select 1;\r\n");
  fx.frame()->UpdateCommandUI();
  QVERIFY(mail->isVisible() && mail->isEnabled());
  QVERIFY(fx.frame()->RouteCommand(res::ID_FILE_SEND_MAIL));
  // The script runs as a separate process, so the test has to wait for it. The shell creates the
  // file empty before printf writes to it, which is why the size is checked too.
  QTRY_VERIFY(QFile::exists(argsFile) && QFileInfo(argsFile).size() > 0);
  QFile args(argsFile);
  QVERIFY(args.open(QIODevice::ReadOnly));
  QList<QByteArray> lines = args.readAll().split('\n');
  QCOMPARE(lines.value(0), QByteArray("--attach"));
  QFile attached(QString::fromLocal8Bit(lines.value(1)));
  QVERIFY(attached.open(QIODevice::ReadOnly));
  // The document was not saved to a named file, yet the attachment holds its current text.
  QCOMPARE(attached.readAll(), QByteArray("select 1;\r\n"));
  qunsetenv("VORN_XDG_EMAIL");
}

void DocumentTest::newWindowShowsTheSameText() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  CVornView* first = fx.view();
  CVornDoc* doc = first->document();
  first->SetText("select a from t;\r\n");
  doc->SetModifiedFlag(false);
  // Taken while one document is open. The count is the same again after the second window closes,
  // and one lower after the document itself has gone.
  int locks = platform::OleLockCount();

  QVERIFY(frame->RouteCommand(res::ID_WINDOW_NEW));
  CVornView* second = fx.view();
  QVERIFY(second != first);
  QCOMPARE(second->document(), doc);
  // The numbers after the colon appear while the document has two windows; the title is plain
  // "Sql1" again once one of them closes.
  QCOMPARE(WindowTitles(frame), QStringList({"Sql1:1", "Sql1:2"}));
  QCOMPARE(frame->windowTitle(), QStringLiteral("Vorn Windows Application - Sql1:2"));
  QCOMPARE(B(second->GetText()), B(first->GetText()));
  QVERIFY(!doc->IsModified());  // a new window is no edit

  // Typed in one window, seen in the other; the selections stay apart.
  second->SetSel(0, 0);
  QTest::keyClicks(second, "-- ");
  QCOMPARE(B(first->GetText()), B("-- select a from t;\r\n"));
  QVERIFY(doc->IsModified());
  // Positions 3 to 9 cover "select" behind the typed "-- ".
  first->SetSel(3, 9);
  QVERIFY(!second->HasSelection());

  // Beautify in the first window: both show the result.
  first->SetText("select a from t;\r\n");
  QVERIFY(first->OnBeautify());
  QCOMPARE(B(second->GetText()), B(first->GetText()));
  QVERIFY(first->GetText() != "select a from t;\r\n");

  // Closing one of two windows asks nothing, although the text is modified.
  bool asked = false;
  closeAnyQuestion(asked);
  second->parentWidget()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!asked);
  QCOMPARE(WindowTitles(frame), QStringList({"Sql1"}));
  QCOMPARE(fx.view(), first);
  // The capitals come from Beautify, so the remaining window kept the shared text.
  QCOMPARE(B(first->GetText()).left(6), QByteArray("SELECT"));
  QCOMPARE(platform::OleLockCount(), locks);

  // The document goes with its last window.
  doc->SetModifiedFlag(false);
  frame->RouteCommand(res::ID_FILE_CLOSE);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(frame->mdiArea()->subWindowList().isEmpty());
  QCOMPARE(platform::OleLockCount(), locks - 1);
}

void DocumentTest::embeddedObjectUpdatesTheContainer() {
  // Declared before the fixture, so it is destroyed after it and outlives the document that saves
  // into it.
  TestSite site;
  site.bytes = "select 1;\r\n";
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  QVERIFY(!frame->CommandState(res::ID_FILE_UPDATE).enabled);  // Sql1 is no object

  CVornDoc* doc = fx.app().OpenEmbeddedObject(&site);
  QVERIFY(doc);
  QCOMPARE(B(doc->view()->GetText()), site.bytes);
  QCOMPARE(doc->title(), QStringLiteral("Sql Document in Report1"));
  QCOMPARE(frame->currentMenu(), int(res::IDR_DOCTYPE_SRVR_EMB));
  QCOMPARE(frame->currentAccelerators(), int(res::IDR_DOCTYPE_SRVR_EMB));
  // The bar holds the very popups of menu 5, not copies, so the pointers can be compared.
  QCOMPARE(frame->menuBar()->actions().first()->menu(), frame->menuPopups(5).first());

  // Ctrl+S is Update here: the container's storage gets the text.
  QVERIFY(fx.activate());
  doc->view()->setFocus();
  doc->view()->SetSel(0, 0);
  QTest::keyClicks(doc->view(), "x");
  QVERIFY(doc->IsModified());
  QTest::keyClick(doc->view(), Qt::Key_S, Qt::ControlModifier);
  QCOMPARE(site.saves, 1);
  QCOMPARE(site.bytes, QByteArray("xselect 1;\r\n"));
  QVERIFY(!doc->IsModified());
  // Table 5 has no Beautify key.
  QTest::keyClick(doc->view(), Qt::Key_B, Qt::ControlModifier);
  QCOMPARE(B(doc->view()->GetText()), QByteArray("xselect 1;\r\n"));

  // Closed with changes: they go to the container, nothing is asked.
  QTest::keyClicks(doc->view(), "y");
  bool asked = false;
  closeAnyQuestion(asked);
  frame->RouteCommand(res::ID_FILE_CLOSE);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(!asked);
  QCOMPARE(site.saves, 2);
  QCOMPARE(site.bytes, QByteArray("xyselect 1;\r\n"));
  // Back on the ordinary document: menu 3, table 2.
  QCOMPARE(frame->currentMenu(), int(res::IDR_DOCTYPE));
  QCOMPARE(frame->currentAccelerators(), int(res::IDR_MAINFRAME));
}

void DocumentTest::cancelAtExitKeepsEveryDocument() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  // Both documents get text and count as modified, so each of them would have its own question at
  // exit.
  fx.view()->SetText("one");
  frame->RouteCommand(res::ID_FILE_NEW);
  fx.view()->SetText("two");
  int questions = 0;
  // Answers the first question with Cancel; a second one would count too.
  std::function<void()> answer = [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      ++questions;
      box->button(QMessageBox::Cancel)->click();
    }
  };
  QTimer timer;
  // A repeating timer, unlike a single shot, would also catch a second question. Its ticks arrive
  // through the event loop of the message box.
  QObject::connect(&timer, &QTimer::timeout, answer);
  timer.start(50);
  // close() returns false when the window refuses the close event, here because of the Cancel.
  QVERIFY(!frame->close());
  timer.stop();
  QCOMPARE(questions, 1);
  QCOMPARE(WindowTitles(frame), QStringList({"Sql1", "Sql2"}));
}

// Supplies main() with a QApplication and runs the slots. The class is declared in a .cpp file, so
// its moc output has to be included at the end.
QTEST_MAIN(DocumentTest)
#include "document_test.moc"
