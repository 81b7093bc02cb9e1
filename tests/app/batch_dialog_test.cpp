// The batch dialog: its list, job lists, the remembered list and Beautify.
#include <atomic>
#include <chrono>
#include <future>

#include <QDesktopServices>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include "app_fixture.h"
#include "batch/batch_dialog.h"
#include "fileio/disk.h"
#include "options/profile.h"
#include "res/dialog_templates.h"
#include "res/resource_ids.h"

using namespace vorn;
using vorn::test::AppFixture;
using vorn::test::B;
using vorn::test::WriteFile;

namespace {

constexpr int kBeautifyButton = 1;
constexpr int kCloseButton = 2;

const QByteArray kQuery = "select a, b from t;\r\n";
// What kQuery becomes with keywordCase 2. The default options give the same layout with SELECT and
// FROM in capitals, as the cancel test expects.
const QByteArray kQueryLowerCase = "select    a, b \r\nfrom      t; \r\n \r\n";

// The marker keeps a file that cannot be opened from passing as an empty one.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

std::string S(const QString& s) { return s.toStdString(); }

// What the file dialogs answer while it lives: each prompt takes the next
// answer (an empty list is Cancel).
class FilePrompts {
 public:
  // The installed function captures this, so the object must outlive the prompts it answers. Once
  // the answers run out it keeps answering Cancel, so a surplus prompt cannot block the test.
  FilePrompts() {
    previous_ = CBatchDialog::SetFilePrompt([this](CBatchDialog::FilePrompt prompt) {
      asked.push_back(prompt);
      return answers.isEmpty() ? QStringList() : answers.takeFirst();
    });
  }
  // Puts the former prompt back, so that the next test does not call into a destroyed object.
  ~FilePrompts() { CBatchDialog::SetFilePrompt(previous_); }

  QList<QStringList> answers;
  std::vector<CBatchDialog::FilePrompt> asked;

 private:
  CBatchDialog::FilePromptFunction previous_;
};

std::vector<std::string> Entries(const CBatchDialog& dialog) { return dialog.Entries(); }

QString JobListField(const CBatchDialog& dialog) {
  return qobject_cast<QLineEdit*>(dialog.GetDlgItem(res::IDC_JOB_LIST_PATH))->text();
}

// Returns after the button's handler has run. If that handler runs an event loop of its own, as
// Beautify does, whatever has to happen meanwhile must be queued before the click.
void Click(const CBatchDialog& dialog, int id) {
  QTest::mouseClick(qobject_cast<QPushButton*>(dialog.GetDlgItem(id)), Qt::LeftButton);
}

// Call it after the fixture, which sets the profile's path, and before the dialog is made, which
// reads the list on opening. A failing QVERIFY leaves only this helper, not the calling test.
void Remember(const QString& jobList) {
  AppProfile()->WriteString("Config", "Bat List", S(jobList));
  QVERIFY(AppProfile()->Save());
}

// Reads through a new Profile instead of AppProfile, so a value counts only once it has been saved
// to the file.
std::string Remembered() { return Profile(DefaultProfilePath()).GetString("Config", "Bat List"); }

// Receives what the dialog hands to the desktop to open.
class OpenedUrls : public QObject {
  Q_OBJECT
 public:
  // Qt calls the handler by its slot name, so renaming the slot without this string compiles but
  // breaks at run time.
  OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  // Without this, Qt would keep a handler that points to a dead object. The double-click test also
  // relies on it to get the platform's own behaviour back.
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};

}  // namespace

// Each test makes its own AppFixture before it touches a dialog, so profile, files and recorded
// messages start fresh.
class BatchDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void opensWithTheRememberedListAndFormatsEachInPlace();
  void loadListAddsAndIsRememberedEvenWhenUnreadable();
  void addFileKeepsOrderAndRefusesDuplicates();
  void saveThenLoadGivesTheReverseOrder();
  void removeTakes256AtATimeAndOnlyDeleteRemoves();
  void doubleClickOpensTheEntry();
  void cancelStopsAfterTheFileBeingFormatted();
  void batchCommandsOpenTheDialog_data();
  void batchCommandsOpenTheDialog();
};

void BatchDialogTest::opensWithTheRememberedListAndFormatsEachInPlace() {
  AppFixture fx;
  const QString dir = fx.root() + "/work";
  QVERIFY(QDir().mkpath(dir + "/my dir"));
  const QString a = dir + "/a.sql", missing = dir + "/missing.sql", blank = dir + "/my dir/c.sql",
                notes = dir + "/notes.sql";
  // No SQL, bytes that are no text: a failed run must give them back as they were.
  const QByteArray notesText("just words\r\n\xff\x00 more\n", 19);
  QVERIFY(WriteFile(a, kQuery));
  QVERIFY(WriteFile(blank, kQuery));
  QVERIFY(WriteFile(notes, notesText));
  // Two paths on one line, and one in quotes that holds a blank.
  const QString jobs = dir + "/jobs.lis";
  // The first two paths stand without quotes, so the line gives four entries only while the
  // temporary directory's path holds no blank.
  QVERIFY(WriteFile(jobs, (a + " " + missing + "\r\n\"" + blank + "\"\r\n" + notes + "\r\n").toUtf8()));
  Remember(jobs);

  CBatchDialog dialog;
  dialog.show();
  QCOMPARE(Entries(dialog), (std::vector<std::string>{S(a), S(missing), S(blank), S(notes)}));
  QCOMPARE(JobListField(dialog), jobs);
  QVERIFY(fx.messages.empty());

  formatOptions.keywordCase = 2;  // the run formats with the options of the press
  Click(dialog, kBeautifyButton);
  // The run goes from the last entry to the first: notes fails, blank is formatted, missing fails,
  // a is formatted. That makes 2 files, and the failures are listed in that order, notes before
  // missing.
  QCOMPARE(fx.messages, std::vector<std::string>{
                            "Finished formatting 2 files.\n\nNot formatted, left as they were:\n" +
                            S(notes) + ": no SQL statements found\n" + S(missing) +
                            ": no such file"});
  // A formatted file keeps its old text beside it under .sq~. The name is copied first because
  // replace changes the string it is called on.
  for (const QString& file : {a, blank}) {
    QCOMPARE(ReadAll(file), kQueryLowerCase);
    QCOMPARE(ReadAll(QString(file).replace(".sql", ".sq~")), kQuery);
  }
  // The text holds a zero byte, so it was built with an explicit length and is compared as bytes.
  QCOMPARE(ReadAll(notes), notesText);
  // A backup belongs only to a file that was really rewritten.
  QVERIFY(!QFile::exists(dir + "/notes.sq~"));
  QVERIFY(!QFile::exists(missing));
  // The engine's messages reached the status bar; the first entry went last.
  QCOMPARE(fx.frame()->messageText(), QStringLiteral("Treat the text as pure SQL\n"));
  QVERIFY(dialog.isVisible());
  QCOMPARE(Entries(dialog).size(), size_t(4));

  // Enter presses Beautify too; an emptied list formats nothing.
  dialog.list()->selectAll();
  Click(dialog, res::IDC_REMOVE);
  fx.messages.clear();
  // The key goes to the list, not to the button, so this shows that Enter gets through from the
  // list.
  QTest::keyClick(dialog.list(), Qt::Key_Return);
  QCOMPARE(fx.messages, std::vector<std::string>{"Finished formatting 0 files."});
  QVERIFY(dialog.isVisible());
}

void BatchDialogTest::loadListAddsAndIsRememberedEvenWhenUnreadable() {
  AppFixture fx;
  FilePrompts prompts;
  const QString jobs = fx.root() + "/jobs.lis", gone = fx.root() + "/gone.lis";
  QVERIFY(WriteFile(jobs, "/x/a.sql /y.sql\n"));
  {
    // The block destroys this dialog before the second one is made, which can then learn of the
    // list only from the profile.
    CBatchDialog dialog;
    dialog.show();
    // Differs from the first path in the job list only by case. Loading treats that one as a
    // duplicate and keeps this spelling, so just /y.sql is added.
    QVERIFY(dialog.AddEntry("/X/A.SQL"));
    // One answer per click: a good list, one that does not exist, then Cancel.
    prompts.answers = {{jobs}, {gone}, {}};
    Click(dialog, res::IDC_LOAD_LIST);
    QCOMPARE(Entries(dialog), (std::vector<std::string>{"/X/A.SQL", "/y.sql"}));
    QCOMPARE(Remembered(), S(jobs));

    Click(dialog, res::IDC_LOAD_LIST);
    QCOMPARE(fx.messages, std::vector<std::string>{"fail open file"});
    // A list that cannot be read leaves the entries as they were, yet its path still goes into the
    // field and the profile.
    QCOMPARE(Entries(dialog).size(), size_t(2));
    QCOMPARE(JobListField(dialog), gone);
    QCOMPARE(Remembered(), S(gone));
    QVERIFY(!QFile::exists(gone));

    Click(dialog, res::IDC_LOAD_LIST);  // cancelled: nothing changes
    QCOMPARE(Remembered(), S(gone));
    QCOMPARE(prompts.asked, std::vector<CBatchDialog::FilePrompt>(3, CBatchDialog::FilePrompt::kLoadList));
  }
  // The next opening reports the gone list again.
  CBatchDialog dialog;
  dialog.show();
  QCOMPARE(fx.messages, (std::vector<std::string>{"fail open file", "fail open file"}));
  QVERIFY(Entries(dialog).empty());
  QCOMPARE(JobListField(dialog), gone);
}

void BatchDialogTest::addFileKeepsOrderAndRefusesDuplicates() {
  AppFixture fx;
  FilePrompts prompts;
  CBatchDialog dialog;
  dialog.show();
  // The second answer mixes a duplicate in other case with a new file: only beta.txt is added, at
  // the end. None of these paths has to exist, as adding does not look at the disk.
  prompts.answers = {{"/w/zeta.sql", "/w/Alpha.sql"}, {"/W/ZETA.SQL", "/w/beta.txt"}, {}};
  for (int i = 0; i < 3; ++i) Click(dialog, res::IDC_ADD_FILE);
  QCOMPARE(Entries(dialog), (std::vector<std::string>{"/w/zeta.sql", "/w/Alpha.sql", "/w/beta.txt"}));
  QCOMPARE(prompts.asked.front(), CBatchDialog::FilePrompt::kAddFiles);
}

void BatchDialogTest::saveThenLoadGivesTheReverseOrder() {
  AppFixture fx;
  FilePrompts prompts;
  const QString list = fx.root() + "/saved.lis";
  // The old text is longer than the new, 50 bytes against 45, so a write that did not empty the
  // file first would leave a tail for the comparison to catch.
  QVERIFY(WriteFile(list, "an older list that is replaced without a question\n"));
  CBatchDialog dialog;
  dialog.show();
  for (const char* entry : {"/a/one.sql", "/my dir/two.sql", "/b/three.sql"}) dialog.AddEntry(entry);
  prompts.answers = {{list}, {list}};
  Click(dialog, res::IDC_SAVE_LIST);
  QCOMPARE(fx.messages, std::vector<std::string>{"List of files saved to " + S(list)});
  // Entries are written last to first, each on a line ending in CR LF, and the path with a blank
  // is put in quotes.
  QCOMPARE(ReadAll(list), QByteArray("/b/three.sql\r\n\"/my dir/two.sql\"\r\n/a/one.sql\r\n"));
  QCOMPARE(Remembered(), std::string());  // only Load list remembers

  // The entries have to go first, or the load would refuse all three as duplicates and the old
  // order would stay.
  dialog.list()->selectAll();
  Click(dialog, res::IDC_REMOVE);
  Click(dialog, res::IDC_LOAD_LIST);
  QCOMPARE(Entries(dialog), (std::vector<std::string>{"/b/three.sql", "/my dir/two.sql", "/a/one.sql"}));

  // A list that cannot be written says so and leaves the file alone.
  prompts.answers = {{fx.root() + "/no such folder/x.lis"}};
  // The folder does not exist, so the file cannot be created.
  Click(dialog, res::IDC_SAVE_LIST);
  QCOMPARE(fx.messages.back(), std::string("fail open file to save the list"));
}

void BatchDialogTest::removeTakes256AtATimeAndOnlyDeleteRemoves() {
  AppFixture fx;
  CBatchDialog dialog;
  dialog.show();
  QListWidget* list = dialog.list();
  for (int i = 0; i < 300; ++i) dialog.AddEntry("/f" + std::to_string(i));
  list->selectAll();
  Click(dialog, res::IDC_REMOVE);
  // The 256 with the lowest indices went; the other 44 stay, still selected.
  QCOMPARE(list->count(), 44);
  QCOMPARE(Entries(dialog).front(), std::string("/f256"));
  // The selection survives, so a second press takes the rest without selecting again.
  QCOMPARE(list->selectedItems().size(), 44);
  Click(dialog, res::IDC_REMOVE);
  QCOMPARE(list->count(), 0);

  for (int i = 0; i < 3; ++i) dialog.AddEntry("/g" + std::to_string(i));
  list->setFocus();
  list->setCurrentRow(0);
  // Arrows and letters are the list's own: the selection moves, nothing goes.
  QTest::keyClick(list, Qt::Key_Down);
  // The list searches for entries that begin with the typed letter. All of them begin with a
  // slash, so the row stays at 1.
  QTest::keyClick(list, Qt::Key_G);
  QCOMPARE(list->count(), 3);
  QCOMPARE(list->currentRow(), 1);
  QTest::keyClick(list, Qt::Key_Delete);
  QCOMPARE(Entries(dialog), (std::vector<std::string>{"/g0", "/g2"}));
}

void BatchDialogTest::doubleClickOpensTheEntry() {
  AppFixture fx;
  CBatchDialog dialog;
  dialog.show();
  // The blank and the # matter: in a URL a bare # starts the fragment, so the path arrives whole
  // only if it is converted as a local file.
  const std::string path = S(fx.root()) + "/with blank #1.sql";
  QVERIFY(WriteFile(QString::fromStdString(path), kQuery));
  const std::string missing = S(fx.root()) + "/gone.sql";
  dialog.AddEntry(missing);
  dialog.AddEntry(path);
  QListWidget* list = dialog.list();
  // Taken after show, in the coordinates of the viewport, which is what the mouse events are sent
  // to.
  const QPoint second = list->visualItemRect(list->item(1)).center();
  {
    OpenedUrls opened;
    // Makes this the pressed item first; Qt's item views accept a double click only on the item
    // pressed before it.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(path))});
    QVERIFY(fx.messages.empty());
  }
  // The offscreen platform opens nothing: the user is told.
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, second);
  QCOMPARE(fx.messages, std::vector<std::string>{"No application could open " + path});
  QCOMPARE(list->count(), 2);
  // A file that is not there is named as such, and nothing is opened.
  fx.messages.clear();
  // Installed again so that an attempt to open the missing file would be recorded.
  OpenedUrls opened;
  const QPoint first = list->visualItemRect(list->item(0)).center();
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
  QVERIFY(opened.urls.isEmpty());
  QCOMPARE(fx.messages, std::vector<std::string>{missing + ": no such file"});
}

// Holds the first flush to disk, the formatting of one file under way,
// until released.
class HeldDisk : public fileio::Disk {
 public:
  // Replaces the disk for the whole process, so this object has to outlive any run that may still
  // flush.
  HeldDisk() { previous_ = fileio::InstallDisk(this); }
  ~HeldDisk() override { fileio::InstallDisk(previous_); }
  int Sync(int fd) override {
    // exchange gives the old value, so exactly one call sees false and waits, even with several
    // threads; later flushes pass straight through.
    if (!held_.exchange(true)) {
      // Has to come before the wait, or WaitUntilHeld would never learn that the flush has begun.
      entered_.set_value();
      released_.wait();
    }
    return Disk::Sync(fd);
  }
  // The limit turns a flush that never comes into a failed check instead of a test that hangs.
  bool WaitUntilHeld() { return held_future_.wait_for(std::chrono::seconds(20)) == std::future_status::ready; }
  // Call it once: a promise can be set only one time, and a second call throws.
  void Release() { release_.set_value(); }

 private:
  fileio::Disk* previous_;
  std::atomic<bool> held_{false};
  // Declared before the futures, because members are initialised in this order and the futures are
  // taken from these promises.
  std::promise<void> entered_, release_;
  std::shared_future<void> held_future_ = entered_.get_future().share();
  std::shared_future<void> released_ = release_.get_future().share();
};

void BatchDialogTest::cancelStopsAfterTheFileBeingFormatted() {
  AppFixture fx;
  const QString dir = fx.root();
  CBatchDialog dialog;
  dialog.show();
  for (const char* name : {"/a.sql", "/b.sql", "/c.sql"}) {
    QVERIFY(WriteFile(dir + name, kQuery));
    dialog.AddEntry(S(dir + name));
  }
  // The first file (the last entry) cannot be done before Cancel is pressed.
  HeldDisk disk;
  bool cancelled = false, held = false;
  // Queued before the click, since the click returns only when the run is over. The wait blocks
  // the thread of the user interface, so the flush it waits for has to come from another thread.
  QTimer::singleShot(0, [&] {
    held = disk.WaitUntilHeld();
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<QProgressDialog*>(w); progress && progress->isVisible()) {
        QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        cancelled = true;
      }
    // Comes after the click on Cancel, so that the first file is still under way when the run is
    // stopped. It is also reached when no progress dialog was found, which lets the run end and
    // the checks below report it.
    disk.Release();
  });
  Click(dialog, kBeautifyButton);
  QVERIFY(held);
  QVERIFY(cancelled);
  QCOMPARE(fx.messages.size(), size_t(1));
  // c.sql, the last entry, was being formatted and is finished; b.sql and a.sql are the 2 not
  // started.
  QCOMPARE(QString::fromStdString(fx.messages[0]),
           QStringLiteral("Finished formatting 1 files.\n\nStopped: 2 more files were not started."));
  QCOMPARE(ReadAll(dir + "/c.sql"), QByteArray("SELECT    a, b \r\nFROM      t; \r\n \r\n"));
  for (const char* name : {"/a.sql", "/b.sql"}) QCOMPARE(ReadAll(dir + name), kQuery);
  QVERIFY(!QFile::exists(dir + "/a.sq~"));
  QVERIFY(dialog.isVisible());
}

void BatchDialogTest::batchCommandsOpenTheDialog_data() {
  QTest::addColumn<int>("command");
  // Both rows run the same test, one for the menu command and one for the button's number.
  QTest::newRow("Batch job") << int(res::ID_BATCH_JOB);
  QTest::newRow("dialog bar's Batch") << int(res::IDC_BATCH);
}

void BatchDialogTest::batchCommandsOpenTheDialog() {
  QFETCH(int, command);
  AppFixture fx;
  QString title;
  // The dialog is modal and holds RouteCommand until it closes, so the closing has to be queued
  // beforehand.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<CBatchDialog*>(QApplication::activeModalWidget());
    // The title then stays empty and the comparison below fails.
    if (!dialog) return;
    title = dialog->windowTitle();
    Click(*dialog, kCloseButton);
  });
  QVERIFY(fx.frame()->RouteCommand(command));
  QCOMPARE(title, QStringLiteral("batch format"));
  QVERIFY(!QApplication::activeModalWidget());
}

// Supplies the QApplication that the fixture's windows need. The moc file is included below
// because classes with Q_OBJECT are defined in this source file.
QTEST_MAIN(BatchDialogTest)
#include "batch_dialog_test.moc"
