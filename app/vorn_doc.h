// CVornDoc: one SQL text. The text lives in the document's view; the file is
// that text byte for byte, with no header and no line-end translation.
#pragma once

#include <QObject>
#include <QString>

#include "app/archive.h"
#include "platform/command.h"

namespace vorn {

class CVornView;
class CVornSrvrItem;
class DocTemplate;

class CVornDoc : public QObject, public platform::CommandTarget {
  Q_OBJECT

 public:
  explicit CVornDoc(DocTemplate* docTemplate);
  ~CVornDoc() override;

  // The one view; none before it is attached.
  CVornView* view() const { return view_; }
  void AttachView(CVornView* view);
  DocTemplate* docTemplate() const { return template_; }

  const QString& title() const { return title_; }
  void SetTitle(const QString& title);
  const QString& pathName() const { return pathName_; }

  bool IsModified() const { return modified_; }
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
  bool DoSave(const QString& path, bool replace = true);
  bool DoFileSave();
  // Asks whether to save a modified document; false when the user cancels.
  bool SaveModified();

  CVornSrvrItem* OnGetEmbeddedItem();

  void OnFileSendMail();
  static bool MailEnabled();

  // Tests answer the prompts for file names here instead of a dialog.
  using NamePrompt = QString (*)(const QString& suggested);
  static NamePrompt SetSaveNamePrompt(NamePrompt prompt);

 signals:
  void titleChanged();

 private:
  DocTemplate* template_;
  CVornView* view_ = nullptr;
  QString title_;
  QString pathName_;
  bool modified_ = false;
};

}  // namespace vorn
