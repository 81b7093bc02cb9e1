// COptionsDialog: the ten formatting options of FormatOptions on template 102
// ("Beautifier Settings"). It edits a copy, taken when it is constructed, and
// writes it back on OK and OK/Save (which also stores the profile); Default
// replaces the whole global record at once.
#pragma once

#include <QColor>
#include <cstdint>

#include "engine/engine.h"
#include "platform/bitmap_button.h"
#include "platform/dialog.h"

namespace vorn {

class COptionsDialog : public platform::Dialog {
  Q_OBJECT

 public:
  explicit COptionsDialog(QWidget* parent = nullptr);
  ~COptionsDialog() override;

  // Validates the controls in exchange order and, when all are valid, copies
  // the ten values into formatOptions. False (the first invalid field's
  // message shown, the field focused) when one is not.
  bool WriteBackOptions();
  // Copies the ten fields of formatOptions into the members and the controls.
  void ShowOptions();

  // The colours last chosen for the two swatches in this dialog.
  QColor chosenBackgroundColor() const { return backgroundColor; }
  QColor chosenTextColor() const { return textColor; }

 protected:
  void DoDataExchange(platform::DataExchange& dx) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnDefault();
  void OnOkSave();
  void CopyFrom(const FormatOptions& options);

  platform::BitmapButton logoButton;
  QColor backgroundColor = Qt::white;
  QColor textColor = Qt::black;
  QWidget* backgroundSwatch = nullptr;
  QWidget* textSwatch = nullptr;
  int32_t startIndent = 0;
  int32_t interval = 0;
  int32_t alignment = 0;
  int32_t matchParenthesis = 0;
  int32_t multiItem = 0;
  int32_t newLineAfterSelect = 0;
  int32_t newLineOnSelect = 0;
  int32_t keywordCase = 0;
  int32_t wrapLength = 0;
  int32_t andOrPosition = 0;
};

}  // namespace vorn
