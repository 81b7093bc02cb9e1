// CVornDoc: one SQL text. The text lives in the document's view; the file is
// that text byte for byte, with no header and no line-end translation.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "app/archive.h"
#include "platform/command.h"

namespace vorn {

class CVornView;
class CVornSrvrItem;
class DocTemplate;
namespace platform {
class OleContainerSite;
}

class CVornDoc : public QObject, public platform::CommandTarget {
  Q_OBJECT

 public:
  explicit CVornDoc(DocTemplate* docTemplate);
  ~CVornDoc() override;

  // The first view; none before one is attached. New Window adds more views
  // of the same text; the document goes when its last view goes.
  CVornView* view() const { return views_.value(0); }
  const QList<CVornView*>& views() const { return views_; }
  void AttachView(CVornView* view);
  void DetachView(CVornView* view);
  // Numbers the windows "Sql1:1", "Sql1:2" ... while there is more than one.
  void UpdateFrameCounts();
  DocTemplate* docTemplate() const { return template_; }

  const QString& title() const { return title_; }
  void SetTitle(const QString& title);
  const QString& pathName() const { return pathName_; }

  bool IsModified() const { return modified_; }
  // While a view replaces the whole text, no view takes it for an edit.
  void SetReplacingText(bool replacing) { replacingText_ = replacing; }
  bool replacingText() const { return replacingText_; }
  void SetModifiedFlag(bool modified = true);

  // Stores or loads the text through the view (raw bytes); without a view
  // nothing is read or written.
  void Serialize(Archive& ar);
  bool OnNewDocument();
  // Reads the file into the view; refuses files of 1,048,576 bytes or more
  // with "The file is too large to open.".
  bool OnOpenDocument(const QString& path);
  // Writes the text to path, the whole file or nothing (QSaveFile).
  bool WriteCopy(const QString& path);
  // WriteCopy, then the document counts as unmodified.
  bool OnSaveDocument(const QString& path);
  // Save (prompting for a name when there is none) / Save As.
  // replace false: Save Copy As.
  bool DoSave(const QString& path, bool replace = true);
  bool DoFileSave();
  // Asks whether to save a modified document; false when the user cancels.
  // An embedded object sends its text to the container instead.
  bool SaveModified();
  // Close: asks once, then closes every window of the document.
  void OnCloseDocument();
  bool closing() const { return closing_; }

  CVornSrvrItem* OnGetEmbeddedItem();

  // An embedded object: its bytes live in the container's storage, and
  // Update (57610) sends the text back there.
  bool IsEmbedded() const { return site_ != nullptr; }
  void SetContainerSite(platform::OleContainerSite* site) { site_ = site; }
  platform::OleContainerSite* containerSite() const { return site_; }
  // Loads the object's bytes from the container's storage.
  bool OnOpenEmbedding();
  void OnFileUpdate();

  void OnFileSendMail();
  static bool MailEnabled();

  // Tests answer the prompts for file names here instead of a dialog.
  using NamePrompt = QString (*)(const QString& suggested);
  static NamePrompt SetSaveNamePrompt(NamePrompt prompt);

 signals:
  void titleChanged();

 private:
  // The file dialog of Save As: the filters and the default extension ".txt".
  QString PromptForSaveName(const QString& suggested) const;

  DocTemplate* template_;
  QList<CVornView*> views_;
  platform::OleContainerSite* site_ = nullptr;
  QString title_;
  QString pathName_;
  bool modified_ = false;
  bool closing_ = false;
  bool replacingText_ = false;
};

}  // namespace vorn
