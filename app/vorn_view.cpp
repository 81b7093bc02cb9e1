/*
 * Runs the editor of a document: it maps commands to handlers, sends text through the formatter,
 * and exchanges bytes with the document and the clipboard. Loading and Beautify both put their
 * text in through ReplaceText, which keeps the change handlers from marking the document; Beautify
 * then marks it itself. Clipboard formatting goes through FormatClipboard and reaches the editor
 * only by a paste. The context menu first records a command and routes it after the menu is gone.
 * On destruction the view detaches from its document, which can delete the document.
 */
#include "app/vorn_view.h"

#include <Qsci/qsciprinter.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>

#include "app/beautify.h"
#include "app/clipboard_text.h"
#include "app/vorn_app.h"
#include "app/vorn_document.h"
#include "platform/message_box.h"
#include "platform/wait_cursor.h"
#include "res/qt_resources.h"
#include "res/resources.h"

namespace vorn {

using namespace res;
using platform::CmdState;
using platform::CommandMap;

namespace {
bool ClipboardHasText() {
  const QMimeData* data = QApplication::clipboard()->mimeData();
  // Qt can return null here; that counts as no text.
  return data && data->hasText();
}
}  // namespace

CVornView::CVornView(CVornDoc* doc, QWidget* parent) : EditControl(parent), doc_(doc) {
  CommandMap& map = commandMap();
  map.On(ID_BEAUTIFY, [this] { OnBeautify(); }, [this](CmdState& s) { OnUpdateBeautify(s); });
  map.On(ID_BEAUTIFY_N_COPY, [this] { OnBeautifyNCopy(); },
         [this](CmdState& s) { OnUpdateBeautify(s); });
  map.On(ID_EDIT_PASTE, [this] { OnEditPaste(); },
         [](CmdState& s) { s.enabled = ClipboardHasText(); });
  // Both clipboard commands are there whenever a document window is.
  map.On(ID_PASTE_BEAUTIFIED, [this] { OnPasteBeautified(); });
  map.On(ID_FORMAT_CLIPBOARD, [this] { OnFormatClipboard(); });
  map.On(ID_FILE_PRINT, [this] { OnFilePrint(); });
  map.On(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
  // The editor's own edit commands.
  auto hasSelection = [this](CmdState& s) { s.enabled = HasSelection(); };
  auto hasText = [this](CmdState& s) { s.enabled = GetTextLength() > 0; };
  map.On(ID_EDIT_UNDO, [this] { undo(); }, [this](CmdState& s) { s.enabled = CanUndo(); });
  map.On(ID_EDIT_CUT, [this] { cut(); }, hasSelection);
  map.On(ID_EDIT_COPY, [this] { copy(); }, hasSelection);
  map.On(ID_EDIT_CLEAR, [this] { ClearSelection(); }, hasSelection);
  map.On(ID_EDIT_SELECT_ALL, [this] { selectAll(true); }, hasText);
  map.On(ID_EDIT_FIND, [this] { OnEditFind(); }, hasText);
  map.On(ID_EDIT_REPLACE, [this] { OnEditReplace(); }, hasText);

  // Accelerator table 2 goes first: Ctrl+A is Beautify N Copy, not the
  // editor's Select All.
  QList<QKeySequence> keys;
  for (const Accelerator& accel : GetAccelerators(IDR_MAINFRAME).entries)
    keys.append(KeySequence(accel.keys));
  ReleaseKeys(keys);

  // Splitter panes are not offered, so there is no next or previous pane.
  map.On(ID_NEXT_PANE, [] {}, [](CmdState& s) { s.enabled = false; });
  map.On(ID_PREV_PANE, [] {}, [](CmdState& s) { s.enabled = false; });

  // Any change of the text marks the document modified, as typing does.
  connect(this, &QsciScintilla::textChanged, this, [this] {
    if (doc_ && !doc_->replacingText()) doc_->SetModifiedFlag(true);
  });
  OnInitialUpdate();
}

CVornView::~CVornView() {
  // doc_ must not be used after this call: if this was the last view, the document no longer
  // exists.
  if (doc_) doc_->DetachView(this);
}

void CVornView::OnInitialUpdate() { UseFixedPitchFont(); }

void CVornView::OnUpdateBeautify(CmdState& state) const { state.enabled = GetTextLength() > 0; }

void CVornView::ReplaceText(const std::string& text) {
  // Every view of the document sees this change; none marks it modified.
  if (doc_) doc_->SetReplacingText(true);
  SetText(text);  // clears the undo history: Beautify cannot be undone
  // Lowered only after SetText returns, because textChanged fires during that call and the
  // handlers read the flag then.
  if (doc_) doc_->SetReplacingText(false);
}

bool CVornView::OnBeautify() {
  platform::WaitCursor wait;
  long start, end;
  GetSel(start, end);
  BeautifyResult result = BeautifyText(GetText(), start, end);
  // Each failure returns before ReplaceText, so text, selection and undo history survive it.
  switch (result.failure) {
    case BeautifyFailure::kNone: break;
    case BeautifyFailure::kWriteInput:
      platform::MessageBox("Formating Failed:Code=101!");
      return false;
    case BeautifyFailure::kFormat:
      platform::MessageBox(result.selection ? "Fail formatting the selected text"
                                            : "Fail formatting the text");
      return false;
    case BeautifyFailure::kReadResult:
      platform::MessageBox("fail open file for read");
      return false;
    case BeautifyFailure::kTooLarge:
      platform::MessageBox(kFileTooLarge);
      return false;
  }
  // The result replaces the whole editor text even when only a selection was formatted.
  ReplaceText(result.text);
  // The replacement loses the old selection, so the formatted part is selected again: a selection
  // from 10 to 30 that formats to a length of 45 becomes 10 to 55.
  if (result.selection) SetSel(start, start + result.formattedLength);
  // Set by hand because ReplaceText silenced the change handler. It is set even if formatting
  // changed nothing.
  if (doc_) doc_->SetModifiedFlag(true);
  return true;
}

void CVornView::OnBeautifyNCopy() {
  // Recorded first, since OnBeautify replaces the text and with it the selection.
  bool hadSelection = HasSelection();
  if (GetTextLength() == 0) return;
  // After a failed Beautify nothing is copied: the clipboard would otherwise
  // get the unformatted text under a message saying it was formatted.
  if (!OnBeautify()) return;
  // Without a selection the whole text is selected for the copy; otherwise copy takes just the
  // part that OnBeautify selected again.
  if (!hadSelection) selectAll(true);
  copy();
  platform::MessageBox("The formatted text is copied into the clipboard.");
  // Only the selection made here for the copy is dropped; the user's own stays.
  if (!hadSelection) SetSel(-1, 0);
}

bool CVornView::FormatClipboard() {
  QClipboard* clipboard = QApplication::clipboard();
  const QMimeData* data = clipboard->mimeData(QClipboard::Clipboard);
  if (!data || !data->hasText()) return false;
  // The clipboard's text goes through the engine as UTF-8, which the engine
  // keeps whole, so that no character of it is lost on the way back.
  const QByteArray bytes = data->text().toUtf8();
  std::string formatted;
  {
    platform::WaitCursor wait;
    // The length is passed along, so the text is not cut at a zero byte. Any result other than 0
    // leaves the clipboard untouched.
    if (FormatClipboardText(std::string(bytes.constData(), size_t(bytes.size())), formatted) != 0)
      return false;
  }
  QString text = QString::fromUtf8(formatted.data(), qsizetype(formatted.size()));
  // Decoding turns invalid bytes into replacement characters, so encoding again shows the damage:
  // a stray byte FF comes back as EF BF BD, the comparison fails and the clipboard keeps its old
  // text.
  if (text.toUtf8() != QByteArray::fromRawData(formatted.data(), qsizetype(formatted.size())))
    return false;  // not text the clipboard can hold as it is
  // This replaces everything on the clipboard, so other formats of the same content, such as rich
  // text, are gone afterwards.
  clipboard->setText(text, QClipboard::Clipboard);
  return true;
}

void CVornView::OnPasteBeautified() {
  // The paste reads back what FormatClipboard has just stored, and the clipboard keeps the
  // formatted text.
  if (FormatClipboard()) OnEditPaste();
}

void CVornView::OnFormatClipboard() {
  platform::MessageBox(FormatClipboard() ? "Formatted the text in clipboard!"
                                         : "Fail formatting the text");
}

void CVornView::OnEditPaste() { paste(); }

void CVornView::OnRButtonDown(const QPoint& point) {
  // The conditions are read once, before the menu opens, so all entries are chosen from the same
  // state.
  const bool selection = HasSelection();
  const bool canUndo = CanUndo();
  const bool clipboardText = ClipboardHasText();
  int chosen = 0;
  {
    QMenu menu(this);
    for (const ContextMenuItem& item : EditorContextMenu()) {
      bool shown = false;
      switch (item.when) {
        case ContextCondition::kAlways: shown = true; break;
        case ContextCondition::kCanUndo: shown = canUndo; break;
        case ContextCondition::kSelection: shown = selection; break;
        case ContextCondition::kNoSelection: shown = !selection; break;
        case ContextCondition::kClipboardText: shown = clipboardText; break;
      }
      if (!shown) continue;
      // An entry without text is a separator; it obeys its condition like any other entry.
      if (!item.text) {
        menu.addSeparator();
        continue;
      }
      // The action only records its command. Running it here would start dialogs, or close this
      // very window, while the menu is still open.
      menu.addAction(MakeCommandAction(Text(item.text), item.command, &menu,
                                       [&chosen](int command) { chosen = command; }));
    }
    // Centred horizontally on the point.
    QPoint at = viewport()->mapToGlobal(point);
    // With a menu 200 pixels wide, a click at x = 500 opens it at 400.
    at.rx() -= menu.sizeHint().width() / 2;
    menu.exec(at);
  }
  // 0 means the menu was dismissed, so no menu entry may use 0 as its command.
  if (!chosen) return;
  // The command's update rule is asked again before it runs: Beautify All on
  // an empty editor does nothing.
  platform::CommandRouter router([this] {
    return std::vector<platform::CommandTarget*>{this, doc_};
  });
  router.Execute(chosen);
}

void CVornView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::RightButton) {
    EditControl::mousePressEvent(event);
    return;
  }
  event->accept();
  OnRButtonDown(event->position().toPoint());
}

void CVornView::contextMenuEvent(QContextMenuEvent* event) {
  event->accept();
  // The mouse's menu came with the press; the keyboard's (the Menu key,
  // Shift+F10) opens at the caret.
  if (event->reason() != QContextMenuEvent::Keyboard) return;
  long caret = SendScintilla(SCI_GETCURRENTPOS);
  // Adding the line height puts the menu below the caret's line instead of over it: a caret at y =
  // 40 in lines of 16 pixels gives 56.
  QPoint point(int(SendScintilla(SCI_POINTXFROMPOSITION, 0UL, caret)),
               int(SendScintilla(SCI_POINTYFROMPOSITION, 0UL, caret) +
                      SendScintilla(SCI_TEXTHEIGHT, 0UL)));
  OnRButtonDown(point);
}

void CVornView::SerializeRaw(Archive& ar) {
  if (ar.IsStoring()) {
    std::string text = GetText();
    // The bytes are copied into the archive, which outlives the local string.
    ar.bytes = QByteArray(text.data(), qsizetype(text.size()));
    return;
  }
  // Needed here too, because bytes from a container's storage arrive without the size check made
  // for files.
  if (ar.bytes.size() > kMaxEditChars) {
    platform::MessageBox(kFileTooLarge);
    // Tells the caller not to go on as if loaded; the editor still holds its former text.
    ar.failed = true;
    return;
  }
  ReplaceText(std::string(ar.bytes.constData(), size_t(ar.bytes.size())));
}

void CVornView::keyPressEvent(QKeyEvent* event) {
  // Every character message marks the document, also one that changes nothing.
  if (!event->text().isEmpty() && doc_) doc_->SetModifiedFlag(true);
  EditControl::keyPressEvent(event);
}

bool CVornView::PrintTo(QPrinter& printer) {
  // Only a QsciPrinter can print an editor's text. For a plain QPrinter a temporary one does the
  // work and takes over its output format and file name.
  auto* sciPrinter = dynamic_cast<QsciPrinter*>(&printer);
  if (sciPrinter) return sciPrinter->printRange(this);
  QsciPrinter temporary(printer.outputFormat() == QPrinter::PdfFormat ? QPrinter::HighResolution
                                                                      : QPrinter::ScreenResolution);
  temporary.setOutputFormat(printer.outputFormat());
  temporary.setOutputFileName(printer.outputFileName());
  return temporary.printRange(this);
}

void CVornView::OnFilePrint() {
  QPrinter& printer = CVornApp::instance()->printer();
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) PrintTo(printer);
}

void CVornView::OnFilePrintPreview() {
  CVornApp* app = CVornApp::instance();
  QPrintPreviewDialog dialog(&app->printer(), this);
  // The dialog asks for its pages through this signal, possibly several times, and each request
  // prints the whole text to the printer it supplies.
  connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
          [this](QPrinter* printer) { PrintTo(*printer); });
  // The dialog gives no direct access to its preview widget, so it is looked up among the
  // children; if none is found, the default view mode stays.
  if (auto* preview = dialog.findChild<QPrintPreviewWidget*>())
    preview->setViewMode(app->previewPages() == 2 ? QPrintPreviewWidget::FacingPagesView
                                                  : QPrintPreviewWidget::SinglePageView);
  dialog.exec();
}

void CVornView::OnEditFind() {
  bool ok = false;
  // The selected text is offered as the search text. The search that follows takes it literally,
  // ignores case, matches inside words and wraps around at the end.
  QString what = QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Fi&nd what:"),
                                       QLineEdit::Normal, selectedText(), &ok);
  if (ok && !what.isEmpty() && !findFirst(what, false, false, false, true))
    platform::MessageBox("Cannot find the string '" + what.toStdString() + "'.");
}

void CVornView::OnEditReplace() {
  bool ok = false;
  QString what = QInputDialog::getText(this, QStringLiteral("Replace"),
                                       QStringLiteral("Fi&nd what:"), QLineEdit::Normal,
                                       selectedText(), &ok);
  if (!ok || what.isEmpty()) return;
  QString with = QInputDialog::getText(this, QStringLiteral("Replace"),
                                       QStringLiteral("Re&place with:"), QLineEdit::Normal,
                                       QString(), &ok);
  // Only Cancel stops here. An empty replacement is valid and deletes each match.
  if (!ok) return;
  // Groups all replacements, so that one Undo takes them back together.
  beginUndoAction();
  // Starts at the top wherever the caret is, and does not wrap. The search goes on behind each
  // inserted text, so replacing "a" with "aa" in "aba" gives "aabaa" and ends; with wrapping it
  // would find its own insertions forever.
  bool found = findFirst(what, false, false, false, false, true, 0, 0);
  while (found) {
    replace(with);
    found = findNext();
  }
  endUndoAction();
}

}  // namespace vorn
