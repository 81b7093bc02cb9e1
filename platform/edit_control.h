// The edit control: QScintilla set up as a plain editor. It holds 8-bit text
// byte for byte (CR LF stays CR LF, the byte 0xFF stays 0xFF), shows and
// exchanges it as UTF-8, and all its positions count bytes. No wrapping, a
// fixed-pitch font, both scroll bars.
#pragma once

#include <Qsci/qsciscintilla.h>

#include <QKeySequence>
#include <QList>
#include <string>

namespace vorn::platform {

class EditControl : public QsciScintilla {
  Q_OBJECT

 public:
  explicit EditControl(QWidget* parent = nullptr);

  // The whole text, byte for byte.
  std::string GetText() const;
  // Replaces the whole text; the undo history is cleared and no text is selected.
  void SetText(const std::string& text);
  long GetTextLength() const;

  // Selection as byte positions, start <= end.
  void GetSel(long& start, long& end) const;
  // Selects [start, end) and scrolls the caret (at end) into view; start -1
  // removes the selection and leaves the caret where it is.
  void SetSel(long start, long end);
  bool HasSelection() const;

  bool CanUndo() const;
  void EmptyUndoBuffer();
  // Deletes the selection (Clear).
  void ClearSelection();

  // Unbinds the editor's own commands from these keys, so that the keys reach
  // the application's accelerators.
  void ReleaseKeys(const QList<QKeySequence>& keys);

  // Shows the text of other: both editors edit one text (and one undo
  // history); selections and scrolling stay each editor's own.
  void ShareText(const EditControl& other);

  // The system's fixed-pitch font, at once.
  void UseFixedPitchFont();
};

}  // namespace vorn::platform
