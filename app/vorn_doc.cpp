/*
 * Ties a document's file, title and modified flag to the view that holds its text. Both directions
 * go through Serialize, which passes an Archive to the view: opening fills the archive from the
 * file first, while storing lets the view fill it before WriteCopy puts the bytes on disk. The
 * save commands meet in DoSave, and a successful OnSaveDocument clears the modified flag.
 * AttachView has to be called before loading or saving, since without a view nothing is
 * transferred.
 */
#include "app/vorn_doc.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSaveFile>

#include "app/doc_template.h"
#include "app/vorn_app.h"
#include "app/vorn_srvr_item.h"
#include "app/vorn_view.h"
#include "platform/mail.h"
#include "platform/message_box.h"
#include "platform/ole.h"
#include "platform/temp_file.h"
#include "res/resources.h"

namespace vorn {

using namespace res;

namespace {
CVornDoc::NamePrompt savePrompt = nullptr;
}

CVornDoc::NamePrompt CVornDoc::SetSaveNamePrompt(NamePrompt prompt) {
  return std::exchange(savePrompt, prompt);
}

CVornDoc::CVornDoc(DocTemplate* docTemplate) : template_(docTemplate) {
  // Paired with the unlock in the destructor, so each living document holds one lock on the
  // application.
  platform::OleLockApp();
  commandMap().On(ID_FILE_CLOSE, [this] {
    if (view_ && view_->parentWidget()) view_->parentWidget()->close();
  });
  commandMap().On(ID_FILE_SAVE, [this] { DoFileSave(); });
  commandMap().On(ID_FILE_SAVE_AS, [this] { DoSave(QString()); });
  commandMap().On(ID_FILE_SAVE_COPY_AS, [this] { DoSave(QString(), false); });
  commandMap().On(ID_FILE_SEND_MAIL, [this] { OnFileSendMail(); },
                  [](platform::CmdState& s) { s.visible = s.enabled = MailEnabled(); });
}

CVornDoc::~CVornDoc() { platform::OleUnlockApp(); }

void CVornDoc::AttachView(CVornView* view) { view_ = view; }

void CVornDoc::SetTitle(const QString& title) {
  title_ = title;
  emit titleChanged();
}

void CVornDoc::SetModifiedFlag(bool modified) { modified_ = modified; }

void CVornDoc::Serialize(Archive& ar) {
  if (view_) view_->SerializeRaw(ar);
}

bool CVornDoc::OnNewDocument() {
  if (view_) view_->SetText(std::string());
  pathName_.clear();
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
  // Path and title are set only after the archive has been accepted; the modified flag is cleared
  // last, after the text has changed.
  if (ar.failed) return false;
  pathName_ = QFileInfo(path).absoluteFilePath();
  SetTitle(QFileInfo(path).fileName());
  SetModifiedFlag(false);
  return true;
}

// QSaveFile leaves the target unchanged until commit(), so a failed or short write keeps the old
// file in place. Path, title and modified flag are not touched here, which lets a copy or a mail
// attachment leave the document's state as it was.
bool CVornDoc::WriteCopy(const QString& path) {
  Archive ar{Archive::kStore, {}};
  Serialize(ar);
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(ar.bytes) == ar.bytes.size() &&
         file.commit();
}

bool CVornDoc::OnSaveDocument(const QString& path) {
  if (!WriteCopy(path)) {
    platform::MessageBox("Failed to save document " + path.toStdString() + ".");
    return false;
  }
  SetModifiedFlag(false);
  return true;
}

bool CVornDoc::DoSave(const QString& path, bool replace) {
  if (!replace && path.isEmpty()) {
    QString name = savePrompt ? savePrompt(title_)
                              : QFileDialog::getSaveFileName(view_, QString(), title_,
                                                             template_->FileFilters().join(";;"));
    return !name.isEmpty() && WriteCopy(name);
  }
  // A copy, because path may refer to pathName_, which is assigned further down.
  QString name = path;
  if (name.isEmpty()) {
    QString suggested = pathName_.isEmpty() ? title_ : pathName_;
    if (savePrompt) {
      name = savePrompt(suggested);
    } else {
      QFileDialog dialog(view_, QString(), suggested);
      dialog.setAcceptMode(QFileDialog::AcceptSave);
      dialog.setNameFilters(template_->FileFilters());
      dialog.setDefaultSuffix(template_->GetDocString(DocTemplate::filterExt).mid(1));
      if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        name = dialog.selectedFiles().first();
    }
    if (name.isEmpty()) return false;
  }
  // The document takes over the new name only after the write has succeeded.
  if (!OnSaveDocument(name)) return false;
  if (replace) {
    pathName_ = QFileInfo(name).absoluteFilePath();
    SetTitle(QFileInfo(name).fileName());
    if (CVornApp* app = CVornApp::instance()) app->AddToRecentFileList(pathName_);
  }
  return true;
}

bool CVornDoc::DoFileSave() { return DoSave(pathName_); }

// True lets the caller go on. Yes gives the result of the save, so a cancelled file prompt or a
// failed write also returns false, as does dismissing the box without an answer.
bool CVornDoc::SaveModified() {
  if (!IsModified()) return true;
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(platform::kMessageBoxCaption),
                  QStringLiteral("Save changes to %1?").arg(title_),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, view_);
  switch (box.exec()) {
    case QMessageBox::Yes: return DoFileSave();
    case QMessageBox::No: return true;
    default: return false;
  }
}

CVornSrvrItem* CVornDoc::OnGetEmbeddedItem() { return new CVornSrvrItem(this, true); }

bool CVornDoc::MailEnabled() { return platform::MailAvailable(); }

void CVornDoc::OnFileSendMail() {
  // The mail program reads the attachment after this returns, so the copy is
  // left in the temporary directory for it.
  std::string path = platform::CreateTempFile("vorn-mail-", ".txt");
  // Checked from left to right: without a file name nothing is written, and after a failed copy
  // nothing is sent. All three failures end in the same message.
  if (path.empty() || !WriteCopy(QString::fromStdString(path)) ||
      !platform::SendMailAttachment(QString::fromStdString(path)))
    platform::MessageBox("Failed to send mail.");
}

}  // namespace vorn
