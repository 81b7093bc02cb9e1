/*
 * Runs the batch window: fills a list widget with file names, writes and reads that list as a job
 * list, and hands it to the batch run. Names enter through the file dialog or a job list, and both
 * ways go through AddEntry, which refuses duplicates. Each list item keeps the name twice, as text
 * to show and as bytes under kEntryRole; saving and formatting use the bytes that Entries
 * collects. OnLoadList stores the list's path in the profile, and OnInitDialog reads it back the
 * next time the dialog opens.
 */
#include "batch/batch_dialog.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>
#include <algorithm>
#include <utility>

#include "batch/batch_progress.h"
#include "batch/job_list.h"
#include "fileio/write_whole.h"
#include "options/profile.h"
#include "platform/message_box.h"
#include "res/dialog_templates.h"

namespace vorn {

using namespace res;

namespace {

constexpr const char* kConfigSection = "Config";
constexpr const char* kBatchListKey = "Bat List";
constexpr int kEntryRole = Qt::UserRole;  // the entry's bytes, as the file system has them

// One replacement shared by every CBatchDialog; while it is empty, RunFileDialog shows the real
// dialogs.
CBatchDialog::FilePromptFunction filePrompt;

// ToPath and ToName convert between Qt's text and the file system's bytes. Bytes that cannot be
// decoded do not survive ToName followed by ToPath, so an entry's bytes are kept beside its text.
std::string ToPath(const QString& name) {
  QByteArray bytes = QFile::encodeName(name);
  return std::string(bytes.constData(), size_t(bytes.size()));
}

QString ToName(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

QStringList RunFileDialog(CBatchDialog::FilePrompt prompt, QWidget* over) {
  if (filePrompt) return filePrompt(prompt);
  // Over the batch dialog, so that a window manager keeps it on top.
  QFileDialog dialog(over);
  if (prompt == CBatchDialog::FilePrompt::kAddFiles) {
    dialog.setWindowTitle(QStringLiteral("Open"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters(
        {QStringLiteral("Text Files (*.txt)"), QStringLiteral("SQL Files (*.sql)"),
         QStringLiteral("All files (*)")});  // "*.*" would hide names without a point
    dialog.setDefaultSuffix(QStringLiteral("txt"));
  } else {
    dialog.setNameFilter(QStringLiteral("Job list (*.lis)"));
    dialog.setDefaultSuffix(QStringLiteral("lis"));
    if (prompt == CBatchDialog::FilePrompt::kSaveList) {
      dialog.setWindowTitle(QStringLiteral("Save As"));
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setOption(QFileDialog::DontConfirmOverwrite);  // a list is replaced without a question
    } else {
      dialog.setWindowTitle(QStringLiteral("Open"));
      dialog.setFileMode(QFileDialog::ExistingFile);
    }
  }
  // A cancelled dialog gives an empty list, which callers take as nothing to do.
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

}  // namespace

// Hands back the previous function so that the caller can put it back afterwards.
CBatchDialog::FilePromptFunction CBatchDialog::SetFilePrompt(FilePromptFunction prompt) {
  return std::exchange(filePrompt, prompt);
}

CBatchDialog::CBatchDialog(QWidget* parent)
    : platform::Dialog(GetDialogTemplate(IDD_BATCH), /*centred=*/true, parent) {
  // Connects a click only when the id belongs to a push button; any other control is passed over
  // silently.
  auto button = [this](int id, void (CBatchDialog::*handler)()) {
    if (auto* b = qobject_cast<QPushButton*>(GetDlgItem(id)))
      connect(b, &QPushButton::clicked, this, handler);
  };
  button(IDC_LOAD_LIST, &CBatchDialog::OnLoadList);
  button(IDC_REMOVE, &CBatchDialog::OnRemove);
  button(IDC_SAVE_LIST, &CBatchDialog::OnSaveList);
  button(IDC_ADD_FILE, &CBatchDialog::OnAddFile);
  QListWidget* entries = list();
  // New entries always go at the end: the list is never sorted.
  entries->setSortingEnabled(false);
  // Lets eventFilter see the list's key presses before the list handles them.
  entries->installEventFilter(this);
  connect(entries, &QListWidget::itemDoubleClicked, this, &CBatchDialog::OnOpenEntry);
}

CBatchDialog::~CBatchDialog() = default;

QListWidget* CBatchDialog::list() const {
  return qobject_cast<QListWidget*>(GetDlgItem(IDC_BATCH_LIST));
}

std::vector<std::string> CBatchDialog::Entries() const {
  std::vector<std::string> entries;
  QListWidget* l = list();
  for (int i = 0; i < l->count(); ++i) {
    QByteArray bytes = l->item(i)->data(kEntryRole).toByteArray();
    entries.emplace_back(bytes.constData(), size_t(bytes.size()));
  }
  return entries;
}

// The first spelling stays: with /a/B.sql in the list, adding /a/b.sql returns false and changes
// nothing. An empty path is refused too.
bool CBatchDialog::AddEntry(const std::string& path) {
  if (path.empty()) return false;
  QListWidget* l = list();
  for (int i = 0; i < l->count(); ++i) {
    QByteArray bytes = l->item(i)->data(kEntryRole).toByteArray();
    if (SameEntry(std::string_view(bytes.constData(), size_t(bytes.size())), path)) return false;
  }
  auto* item = new QListWidgetItem(ToName(path));
  item->setToolTip(item->text());  // a long path shows only its start in the list
  // Kept as bytes because the item's text may have lost some in decoding.
  item->setData(kEntryRole, QByteArray(path.data(), qsizetype(path.size())));
  // From here the list widget owns the item; OnRemove takes it back in order to delete it.
  l->addItem(item);
  return true;
}

void CBatchDialog::DoDataExchange(platform::DataExchange& dx) { dx.Text(IDC_JOB_LIST_PATH, jobListPath); }

bool CBatchDialog::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  // An empty string means that no list is remembered. A remembered list that can no longer be read
  // brings up LoadJobList's message as the dialog opens.
  if (Profile* profile = AppProfile()) {
    std::string remembered = profile->GetString(kConfigSection, kBatchListKey);
    if (!remembered.empty()) LoadJobList(ToName(remembered));
  }
  return true;
}

// Adds to the entries already shown and does not clear them. JobListText writes last to first, so
// A, B, C saved and then loaded into an empty dialog shows as C, B, A.
void CBatchDialog::LoadJobList(const QString& path) {
  // Set and shown before the read, so the field names the list even when the early return is
  // taken.
  jobListPath = path;
  UpdateData(false);
  std::vector<std::string> words;
  if (!ReadJobList(ToPath(path), words)) {
    platform::MessageBox("fail open file");
    return;
  }
  for (const std::string& word : words) AddEntry(word);
}

void CBatchDialog::OnOK() { OnBeautify(); }

// Names are made absolute so that an entry still means the same file if the working directory
// changes or the list is saved. Duplicates among the chosen files are dropped without a message.
void CBatchDialog::OnAddFile() {
  for (const QString& name : RunFileDialog(FilePrompt::kAddFiles, this))
    AddEntry(ToPath(QFileInfo(name).absoluteFilePath()));
}

// The selected rows are gathered before the first deletion, since each deletion shifts the rows
// below it. RemovalOrder gives them highest first and caps their number, so a very large selection
// needs Remove more than once.
void CBatchDialog::OnRemove() {
  QListWidget* l = list();
  std::vector<int> selected;
  for (int i = 0; i < l->count(); ++i)
    if (l->item(i)->isSelected()) selected.push_back(i);
  // takeItem gives up the list's ownership, so the item must be deleted here.
  for (int index : RemovalOrder(selected)) delete l->takeItem(index);
}

void CBatchDialog::OnSaveList() {
  QStringList chosen = RunFileDialog(FilePrompt::kSaveList, this);
  if (chosen.isEmpty()) return;
  const QString path = QFileInfo(chosen.first()).absoluteFilePath();
  std::vector<std::string> left;
  // Entries that the format cannot hold are collected in left and do not stop the save; they are
  // named only once the write has succeeded.
  const std::string text = JobListText(Entries(), &left);
  // Written whole or not at all: a list that fails half way keeps its old text.
  if (!fileio::WriteWhole(ToPath(path), text, nullptr)) {
    platform::MessageBox("fail open file to save the list");
    return;
  }
  std::string message = "List of files saved to " + ToPath(path);
  if (!left.empty()) {
    message += "\n\nLeft out, a name with a double quote that a list cannot hold:";
    for (const std::string& entry : left) message += "\n" + entry;
  }
  platform::MessageBox(message);
}

void CBatchDialog::OnLoadList() {
  QStringList chosen = RunFileDialog(FilePrompt::kLoadList, this);
  if (chosen.isEmpty()) return;
  // Absolute because the profile hands this path to a later session, which may start in another
  // directory.
  const QString path = QFileInfo(chosen.first()).absoluteFilePath();
  LoadJobList(path);
  // Remembered whether or not it could be read.
  if (Profile* profile = AppProfile()) {
    profile->WriteString(kConfigSection, kBatchListKey, ToPath(path));
    profile->Save();
  }
}

void CBatchDialog::OnBeautify() {
  // Works on a copy of the entries taken at the press, and returns only when the run has ended or
  // been stopped.
  BatchReport report = RunBatchWithProgress(Entries(), this);
  platform::MessageBox(BatchMessage(report));
}

void CBatchDialog::OnOpenEntry() {
  QListWidgetItem* item = list()->currentItem();
  // No row is current in an empty list, for one, so there may be nothing to open.
  if (!item) return;
  QByteArray bytes = item->data(kEntryRole).toByteArray();
  // An entry from a job list may be relative; it is resolved against the current working
  // directory.
  QString name = QFileInfo(QFile::decodeName(bytes)).absoluteFilePath();
  // Said so rather than "no application" (or a viewer's own complaint).
  if (!QFileInfo::exists(name)) {
    platform::MessageBox(ToPath(name) + ": no such file");
    return;
  }
  // The desktop's own application for the file, shown; no shell, no command line.
  if (!QDesktopServices::openUrl(QUrl::fromLocalFile(name)))
    platform::MessageBox("No application could open " + ToPath(name));
}

bool CBatchDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only Delete removes entries; every other key is the list's own.
  if (watched == list() && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    OnRemove();
    // True ends the event here, so the list does not handle Delete as well.
    return true;
  }
  return platform::Dialog::eventFilter(watched, event);
}

}  // namespace vorn
