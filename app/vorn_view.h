// CVornView: the editor of one document, with the Beautify commands.
#pragma once

#include "app/archive.h"
#include "platform/command.h"
#include "platform/edit_control.h"

class QPrinter;

namespace vorn {

class CVornDoc;

class CVornView : public platform::EditControl, public platform::CommandTarget {
  Q_OBJECT

 public:
  explicit CVornView(CVornDoc* doc, QWidget* parent = nullptr);

  CVornDoc* document() const { return doc_; }

  // Formats the whole text or the selection in place; false when it failed
  // (the failure was shown and the text is unchanged).
  bool OnBeautify();
  // Beautify, then the result to the clipboard.
  void OnBeautifyNCopy();
  // Both Beautify commands are enabled exactly when the text is not empty.
  void OnUpdateBeautify(platform::CmdState& state) const;

  void OnInitialUpdate();

  // Replaces the whole text (loading; refused over the edit control's limit
  // with "The file is too large to open.") or stores it, raw bytes.
  void SerializeRaw(Archive& ar);

  void OnFilePrint();
  void OnFilePrintPreview();
  // Prints the whole text as the editor shows it.
  bool PrintTo(QPrinter& printer);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ReplaceText(const std::string& text);
  void OnEditFind();
  void OnEditReplace();

  CVornDoc* doc_;
  bool replacing_ = false;
};

}  // namespace vorn
