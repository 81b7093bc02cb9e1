#include "platform/edit_control.h"

#include <Qsci/qscicommand.h>
#include <Qsci/qscicommandset.h>

#include <QFontDatabase>

namespace vorn::platform {

EditControl::EditControl(QWidget* parent) : QsciScintilla(parent) {
  // The text is shown, typed, copied and pasted as UTF-8, this system's own
  // encoding, so that no character is lost through the clipboard. The
  // document still holds bytes as they are (a stray byte such as 0xFF is
  // kept and shown by its value) and positions still count bytes.
  setUtf8(true);
  setWrapMode(WrapNone);
  setEolMode(EolWindows);
  setEolVisibility(false);
  setMarginWidth(0, 0);
  setMarginWidth(1, 0);
  setMarginWidth(2, 0);
  setFolding(NoFoldStyle);
  setAutoIndent(false);
  setBraceMatching(NoBraceMatch);
  setAutoCompletionSource(AcsNone);
  SendScintilla(SCI_SETHSCROLLBAR, 1UL);
  SendScintilla(SCI_SETVSCROLLBAR, 1UL);
  SendScintilla(SCI_SETSCROLLWIDTHTRACKING, 1UL);
  UseFixedPitchFont();
}

std::string EditControl::GetText() const {
  long length = GetTextLength();
  std::string text(size_t(length) + 1, '\0');
  SendScintilla(SCI_GETTEXT, (unsigned long)(length + 1), static_cast<void*>(text.data()));
  text.resize(size_t(length));
  return text;
}

void EditControl::SetText(const std::string& text) {
  SendScintilla(SCI_CLEARALL);
  // APPENDTEXT takes a length, so every byte, NUL included, gets in.
  SendScintilla(SCI_APPENDTEXT, uintptr_t(text.size()), text.data());
  SendScintilla(SCI_EMPTYUNDOBUFFER);
  SendScintilla(SCI_GOTOPOS, 0UL);
}

long EditControl::GetTextLength() const { return SendScintilla(SCI_GETLENGTH); }

void EditControl::GetSel(long& start, long& end) const {
  start = SendScintilla(SCI_GETSELECTIONSTART);
  end = SendScintilla(SCI_GETSELECTIONEND);
}

void EditControl::SetSel(long start, long end) {
  if (start < 0) {
    long caret = SendScintilla(SCI_GETCURRENTPOS);
    SendScintilla(SCI_SETEMPTYSELECTION, (unsigned long)caret);
    SendScintilla(SCI_SCROLLCARET);
    return;
  }
  SendScintilla(SCI_SETSEL, (unsigned long)start, end);  // scrolls the caret into view
}

bool EditControl::HasSelection() const {
  long start, end;
  GetSel(start, end);
  return start >= 0 && end > start;
}

bool EditControl::CanUndo() const { return SendScintilla(SCI_CANUNDO) != 0; }
void EditControl::EmptyUndoBuffer() { SendScintilla(SCI_EMPTYUNDOBUFFER); }
void EditControl::ClearSelection() { SendScintilla(SCI_CLEAR); }

void EditControl::ReleaseKeys(const QList<QKeySequence>& keys) {
  for (const QKeySequence& sequence : keys) {
    if (sequence.isEmpty()) continue;
    int key = sequence[0].toCombined();
    while (QsciCommand* command = standardCommands()->boundTo(key)) {
      if (command->key() == key) command->setKey(0);
      if (command->alternateKey() == key) command->setAlternateKey(0);
    }
  }
}

void EditControl::ShareText(const EditControl& other) {
  setDocument(other.QsciScintilla::document());
  // The shared text keeps its settings; this editor's own view settings again.
  setWrapMode(WrapNone);
  UseFixedPitchFont();
}

void EditControl::UseFixedPitchFont() {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  setFont(font);
  SendScintilla(SCI_STYLECLEARALL);
  update();
}

}  // namespace vorn::platform
