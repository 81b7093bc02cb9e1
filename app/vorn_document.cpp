/*
 * Moves one text between the views that hold it and a file, an OLE container's storage or a mail
 * attachment. Loads and stores build an Archive and hand it to Serialize, which passes it to the
 * first view. Menu commands enter through the command map filled in the constructor; a save runs
 * from DoFileSave through DoSave and OnSaveDocument to WriteCopy. A successful load or save clears
 * the modified flag, and OnCloseDocument consults it through SaveModified before any window goes.
 * The document lives on the heap and deletes itself when its last view detaches.
 */
#include "app/vorn_document.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

#include "app/child_frame.h"
#include "app/document_template.h"
#include "app/vorn_app.h"
#include "app/vorn_server_item.h"
#include "app/vorn_view.h"
#include "fileio/temporary_file.h"
#include "fileio/write_whole.h"
#include "platform/mail.h"
#include "platform/message_box.h"
#include "platform/ole.h"
#include "res/resources.h"

namespace vorn {

using namespace res;

namespace {
CVornDoc::NamePrompt savePrompt = nullptr;
}

CVornDoc::NamePrompt CVornDoc::SetSaveNamePrompt(NamePrompt prompt) {
  // The previous prompt comes back so that a caller can restore it. The pointer is shared by all
  // documents.
  return std::exchange(savePrompt, prompt);
}

CVornDoc::CVornDoc(DocTemplate* docTemplate) : template_(docTemplate) {
  // Held for the document's whole life and paired with the unlock in the destructor.
  platform::OleLockApp();
  commandMap().On(ID_FILE_CLOSE, [this] { OnCloseDocument(); });
  commandMap().On(ID_FILE_SAVE, [this] { DoFileSave(); });
  // The empty path forces the name prompt even when the document already has a file.
  commandMap().On(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
  commandMap().On(ID_FILE_SAVE_COPY_AS, [this] { DoSave(QString(), false); });
  commandMap().On(ID_FILE_UPDATE, [this] { OnFileUpdate(); },
                  [this](platform::CmdState& s) { s.enabled = IsEmbedded(); });
  commandMap().On(ID_FILE_SEND_MAIL, [this] { OnFileSendMail(); },
                  [](platform::CmdState& s) { s.visible = s.enabled = MailEnabled(); });
}

CVornDoc::~CVornDoc() { platform::OleUnlockApp(); }

void CVornDoc::AttachView(CVornView* view) {
  views_.append(view);
  UpdateFrameCounts();
}

void CVornDoc::DetachView(CVornView* view) {
  views_.removeAll(view);
  if (views_.isEmpty()) {
    // No member may be touched after this, hence the return, and the caller's pointer to the
    // document is dead as well.
    delete this;
    return;
  }
  UpdateFrameCounts();
}

void CVornDoc::UpdateFrameCounts() {
  // Two views get numbers 1 and 2; a single remaining view gets 0, which shows no number. A view
  // outside a ChildFrame is skipped but still uses up its number.
  for (int i = 0; i < views_.size(); ++i)
    if (auto* frame = qobject_cast<ChildFrame*>(views_[i]->parentWidget()))
      frame->SetWindowNumber(views_.size() > 1 ? i + 1 : 0);
  emit titleChanged();
}

void CVornDoc::SetTitle(const QString& title) {
  title_ = title;
  emit titleChanged();
}

void CVornDoc::OnCloseDocument() {
  // Cancel, or a save that fails, ends the close here with every window still open.
  if (!SaveModified()) return;
  closing_ = true;
  // Closing the last window deletes the document: work on a copy of the list.
  const QList<CVornView*> views = views_;
  for (CVornView* view : views)
    if (QWidget* frame = view->parentWidget()) frame->close();
}

void CVornDoc::SetModifiedFlag(bool modified) { modified_ = modified; }

void CVornDoc::Serialize(Archive& ar) {
  if (CVornView* first = view()) first->SerializeRaw(ar);
}

bool CVornDoc::OnNewDocument() {
  if (CVornView* first = view()) first->SetText(std::string());
  pathName_.clear();
  // Has to follow SetText, whose change can raise the flag through the view's textChanged handler.
  SetModifiedFlag(false);
  return true;
}

bool CVornDoc::OnOpenDocument(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    platform::MessageBox("Cannot open file " + path.toStdString() + ".");
    return false;
  }
  // Refused before reading: the edit control takes no more than this.
  if (file.size() > kMaxEditChars) {
    platform::MessageBox(kFileTooLarge);
    return false;
  }
  Archive ar{Archive::kLoad, file.readAll()};
  Serialize(ar);
  // The view checks the size again on the bytes really read and shows its own message. A refusal
  // leaves path, title and flag as they were.
  if (ar.failed) return false;
  // Opening "q.sql" from /home/u stores "/home/u/q.sql", so a later save finds the same file even
  // if the working directory changes.
  pathName_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
  SetModifiedFlag(false);
  return true;
}

bool CVornDoc::WriteCopy(const QString& path) {
  Archive ar{Archive::kStore, {}};
  Serialize(ar);
  // Whole or not at all, through a link to the file it names, keeping the
  // file's owner and mode.
  const QByteArray name = QFile::encodeName(path);
  return fileio::WriteWhole(std::string(name.constData(), size_t(name.size())),
                            std::string_view(ar.bytes.constData(), size_t(ar.bytes.size())), nullptr);
}

bool CVornDoc::OnSaveDocument(const QString& path) {
  if (!WriteCopy(path)) {
    platform::MessageBox("Failed to save document " + path.toStdString() + ".");
    return false;
  }
  SetModifiedFlag(false);
  return true;
}

QString CVornDoc::PromptForSaveName(const QString& suggested) const {
  if (savePrompt) return savePrompt(suggested);
  QFileDialog dialog(view(), QString(), suggested);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setNameFilters(template_->FileFilters());
  // Drops the leading point: ".txt" becomes "txt".
  dialog.setDefaultSuffix(template_->GetDocString(DocTemplate::filterExt).mid(1));
  if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
    return dialog.selectedFiles().first();
  return QString();
}

bool CVornDoc::DoSave(const QString& path, bool replace) {
  QString name = path;
  if (name.isEmpty()) {
    name = PromptForSaveName(pathName_.isEmpty() ? title_ : pathName_);
    if (name.isEmpty()) return false;
  }
  if (!replace) {
    // Save Copy As: the document keeps its name and its modified state.
    if (WriteCopy(name)) return true;
    platform::MessageBox("Failed to save document " + name.toStdString() + ".");
    return false;
  }
  // The new name is taken only after the write succeeded; a failed Save As leaves the document
  // tied to its old file.
  if (!OnSaveDocument(name)) return false;
  pathName_ = QFileInfo(name).absoluteFilePath();
  SetTitle(QFileInfo(name).fileName());
  if (CVornApp* app = CVornApp::instance()) app->AddToRecentFileList(pathName_);
  return true;
}

bool CVornDoc::DoFileSave() { return DoSave(pathName_); }

bool CVornDoc::SaveModified() {
  if (!IsModified()) return true;
  if (IsEmbedded()) {
    // The container keeps the object: its storage gets the text, no question asked.
    OnFileUpdate();
    return true;
  }
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(platform::kMessageBoxCaption),
                  QStringLiteral("Save changes to %1?").arg(title_),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, view());
  switch (box.exec()) {
    // Cancelling the file name prompt also gives false, so the document stays open.
    case QMessageBox::Yes: return DoFileSave();
    case QMessageBox::No: return true;
    default: return false;
  }
}

// Each call allocates a new item; the document keeps no pointer to it.
CVornSrvrItem* CVornDoc::OnGetEmbeddedItem() { return new CVornSrvrItem(this, true); }

bool CVornDoc::OnOpenEmbedding() {
  if (!site_) return false;
  Archive ar{Archive::kLoad, site_->Load()};
  Serialize(ar);
  if (ar.failed) return false;
  SetModifiedFlag(false);
  return true;
}

void CVornDoc::OnFileUpdate() {
  if (!site_) return;
  Archive ar{Archive::kStore, {}};
  Serialize(ar);
  site_->SaveObject(ar.bytes);
  SetModifiedFlag(false);
}

bool CVornDoc::MailEnabled() { return platform::MailAvailable(); }

void CVornDoc::OnFileSendMail() {
  // The mail program reads the attachment after this returns, so the copy is
  // left in the temporary directory for it.
  std::string path = fileio::CreateTempPath("vorn-mail-", ".txt");
  // The order matters: nothing is written without a path, and nothing is sent unless the copy is
  // complete. WriteCopy leaves the modified flag alone, so mailing does not count as saving.
  if (path.empty() || !WriteCopy(QString::fromStdString(path)) ||
      !platform::SendMailAttachment(QString::fromStdString(path)))
    platform::MessageBox("Failed to send mail.");
}

}  // namespace vorn
