// Documents: titles, saving and reopening byte for byte, refused files,
// the server item and the in-place frame.
#include <QFile>
#include <QMainWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QMenu>
#include <QSizeGrip>
#include <QStandardPaths>
#include <QToolBar>
#include <QtTest>
#include <Qsci/qsciprinter.h>

#include "app/doc_template.h"
#include "app/ip_frame.h"
#include "app/vorn_srvr_item.h"
#include "app_fixture.h"
#include "platform/ole.h"
#include "res/res_qt.h"

using namespace vorn;
using vorn::test::AppFixture;

namespace {
QString savePath;
QString SavePrompt(const QString&) { return savePath; }
}  // namespace

class DocumentTest : public QObject {
  Q_OBJECT

 private slots:
  void newDocumentsAreNumbered();
  void saveAndReopenByteForByte();
  void fileOfOneMegabyteIsRefused_data();
  void fileOfOneMegabyteIsRefused();
  void typingMarksModified();
  void templateStrings();
  void serverItemIsAnEmptySquare();
  void inPlaceFrameBars();
  void printsTheText();
  void mailToOnlyWithXdgEmail();
};

void DocumentTest::newDocumentsAreNumbered() {
  AppFixture fx;
  QCOMPARE(fx.view()->document()->title(), QStringLiteral("Sql1"));
  QCOMPARE(fx.frame()->windowTitle(), QStringLiteral("Vorn Windows Application - Sql1"));
  fx.frame()->RouteCommand(res::ID_FILE_NEW);
  QCOMPARE(fx.view()->document()->title(), QStringLiteral("Sql2"));
  QCOMPARE(fx.frame()->mdiArea()->subWindowList().size(), 2);
}

void DocumentTest::saveAndReopenByteForByte() {
  AppFixture fx;
  const std::string text = "select a\r\nfrom t;\r\n\r\n\xff\tend\n";
  fx.view()->SetText(text);
  savePath = fx.root() + "/query.txt";
  CVornDoc::SetSaveNamePrompt(SavePrompt);
  QVERIFY(fx.frame()->RouteCommand(res::ID_FILE_SAVE));
  CVornDoc::SetSaveNamePrompt(nullptr);
  QCOMPARE(fx.view()->document()->title(), QStringLiteral("query.txt"));
  QVERIFY(!fx.view()->document()->IsModified());
  QFile file(savePath);
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.readAll(), QByteArray(text.data(), qsizetype(text.size())));
  file.close();

  fx.frame()->RouteCommand(res::ID_FILE_CLOSE);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QVERIFY(fx.frame()->mdiArea()->subWindowList().isEmpty());
  QCOMPARE(fx.frame()->currentMenu(), res::IDR_MAINFRAME);
  CVornDoc* doc = fx.app().OpenDocumentFile(savePath);
  QVERIFY(doc);
  QCOMPARE(doc->view()->GetText(), text);
  QVERIFY(!doc->IsModified());
  QCOMPARE(fx.frame()->currentMenu(), res::IDR_DOCTYPE);
  QCOMPARE(fx.app().recentFiles().value(0), QFileInfo(savePath).absoluteFilePath());
}

void DocumentTest::fileOfOneMegabyteIsRefused_data() {
  QTest::addColumn<int>("size");
  QTest::addColumn<bool>("opens");
  QTest::newRow("1,048,575 bytes") << 1048575 << true;
  QTest::newRow("1,048,576 bytes") << 1048576 << false;
}

void DocumentTest::fileOfOneMegabyteIsRefused() {
  QFETCH(int, size);
  QFETCH(bool, opens);
  AppFixture fx;
  QString path = fx.root() + "/big.txt";
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(size, 'x'));
  file.close();
  int windows = fx.frame()->mdiArea()->subWindowList().size();
  CVornDoc* doc = fx.app().OpenDocumentFile(path);
  QCOMPARE(doc != nullptr, opens);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (opens) {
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
  QCOMPARE(t->GetDocString(DocTemplate::windowTitle), QString());
  QCOMPARE(t->GetDocString(DocTemplate::docName), QStringLiteral("Sql"));
  QCOMPARE(t->GetDocString(DocTemplate::fileNewName), QStringLiteral("Sql Document"));
  QCOMPARE(t->FileFilters(),
           QStringList({QStringLiteral("sqltext  (*.txt)"), QStringLiteral("All Files (*.*)")}));
  QCOMPARE(t->GetDocString(DocTemplate::filterExt), QStringLiteral(".txt"));
  QCOMPARE(t->GetDocString(DocTemplate::regFileTypeId), QStringLiteral("Vorn.Document"));
  QCOMPARE(t->GetDocString(DocTemplate::regFileTypeName), QStringLiteral("Sql Document"));
}

void DocumentTest::serverItemIsAnEmptySquare() {
  AppFixture fx;
  CVornDoc* doc = fx.view()->document();
  fx.view()->SetText("select 1;\r\n");
  std::unique_ptr<CVornSrvrItem> item(doc->OnGetEmbeddedItem());
  QSize size;
  QVERIFY(item->OnGetExtent(DrawAspect::kContent, size));
  QCOMPARE(size, QSize(3000, 3000));
  QVERIFY(!item->OnGetExtent(DrawAspect::kIcon, size));

  QImage image(60, 60, QImage::Format_ARGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  QVERIFY(item->OnDraw(&painter, size));
  QCOMPARE(painter.window(), QRect(0, 0, 3000, 3000));
  painter.end();
  QCOMPARE(image.pixel(30, 30), QColor(Qt::white).rgb());

  Archive stored{Archive::kStore, {}};
  item->Serialize(stored);
  QCOMPARE(stored.bytes, QByteArray("select 1;\r\n"));
  CVornSrvrItem linked(doc, false);
  Archive none{Archive::kStore, {}};
  linked.Serialize(none);
  QVERIFY(none.bytes.isEmpty());
}

void DocumentTest::inPlaceFrameBars() {
  AppFixture fx;
  QMainWindow container;  // stands in for the container's frame
  CInPlaceFrame frame;
  QCOMPARE(frame.OnCreate(), 0);
  QCOMPARE(frame.resizeBar()->objectName(), QStringLiteral("59395"));
  QVERIFY(frame.acceptDrops());
  QVERIFY(frame.OnCreateControlBars(&container, nullptr));
  QStringList buttons;
  for (QAction* a : frame.toolBar()->actions())
    buttons << (a->isSeparator() ? QStringLiteral("0") : QString::number(res::CommandOf(a)));
  QCOMPARE(buttons.join(','), QStringLiteral("57635,57634,57637,0,57664,57669"));
  QCOMPARE(container.toolBarArea(frame.toolBar()), Qt::TopToolBarArea);
}

void DocumentTest::printsTheText() {
  AppFixture fx;
  fx.view()->SetText("select a from t;\r\n");
  QsciPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  QString pdf = fx.root() + "/out.pdf";
  printer.setOutputFileName(pdf);
  QVERIFY(fx.view()->PrintTo(printer));
  QVERIFY(QFileInfo(pdf).size() > 0);
}

void DocumentTest::mailToOnlyWithXdgEmail() {
  AppFixture fx;
  QAction* mail = nullptr;
  for (QAction* a : fx.frame()->menuPopups(3)[0]->actions())
    if (res::CommandOf(a) == res::ID_FILE_SEND_MAIL) mail = a;
  QVERIFY(mail);
  if (QStandardPaths::findExecutable("xdg-email").isEmpty()) {
    fx.frame()->UpdateCommandUI();
    QVERIFY(!mail->isVisible());
    QVERIFY(!fx.frame()->RouteCommand(res::ID_FILE_SEND_MAIL));
  }

  // A stand-in xdg-email that writes down its arguments.
  QString script = fx.root() + "/xdg-email";
  QString argsFile = fx.root() + "/args";
  QFile f(script);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > '") + argsFile.toLocal8Bit() + "'\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qputenv("VORN_XDG_EMAIL", script.toLocal8Bit());
  fx.view()->SetText("select 1;\r\n");
  fx.frame()->UpdateCommandUI();
  QVERIFY(mail->isVisible() && mail->isEnabled());
  QVERIFY(fx.frame()->RouteCommand(res::ID_FILE_SEND_MAIL));
  QTRY_VERIFY(QFile::exists(argsFile) && QFileInfo(argsFile).size() > 0);
  QFile args(argsFile);
  QVERIFY(args.open(QIODevice::ReadOnly));
  QList<QByteArray> lines = args.readAll().split('\n');
  QCOMPARE(lines.value(0), QByteArray("--attach"));
  QFile attached(QString::fromLocal8Bit(lines.value(1)));
  QVERIFY(attached.open(QIODevice::ReadOnly));
  QCOMPARE(attached.readAll(), QByteArray("select 1;\r\n"));
  qunsetenv("VORN_XDG_EMAIL");
}

QTEST_MAIN(DocumentTest)
#include "document_test.moc"
