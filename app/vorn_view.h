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
  ~CVornView() override;

  CVornDoc* document() const { return doc_; }

  // Formats the whole text or the selection in place; false when it failed
  // (the failure was shown and the text is unchanged).
  bool OnBeautify();
  // Beautify, then the result to the clipboard.
  void OnBeautifyNCopy();
  // Both Beautify commands are enabled exactly when the text is not empty.
  void OnUpdateBeautify(platform::CmdState& state) const;

  // The clipboard text formatted and put back on the clipboard, then pasted
  // over the selection or at the caret as one step that Undo takes back.
  // Quiet on every failure: editor and clipboard stay as they were.
  void OnPasteBeautified();
  // The clipboard text formatted in place on the clipboard; a message says
  // whether it was.
  void OnFormatClipboard();
  // The editor's own paste.
  void OnEditPaste();
  // The context menu, built afresh, shown at point (view coordinates); the
  // chosen command goes to this view, then its document.
  void OnRButtonDown(const QPoint& point);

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
  // A right-button press opens the context menu and goes no further: caret
  // and selection stay.
  void mousePressEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void ReplaceText(const std::string& text);
  // Formats the clipboard text in place; false (clipboard unchanged) when
  // there is none or it could not be formatted.
  bool FormatClipboard();
  void OnEditFind();
  void OnEditReplace();

  CVornDoc* doc_;
};

}  // namespace vorn
