// Modal dialogs on a dialog template, with data exchange and validation.
//
// A Dialog builds its controls from its template when it is constructed.
// The first time it is shown OnInitDialog runs (by default it fills the
// controls from the members through DoDataExchange), then the dialog takes
// its place: centred over its owner, or at the template's position from the
// owner's client area. Its owner is the parent, else OwnerWindow().
// OK (control 1) runs OnOK, Cancel (control 2), Escape and closing the window
// reject the dialog.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

#include "platform/dialog_template.h"

namespace vorn::platform {

// The framework's messages for an invalid field.
inline constexpr const char* kParseIntMessage = "Please enter an integer.";
inline constexpr const char* kParseUIntMessage = "Please enter a positive integer.";
inline constexpr const char* kRangeMessage = "Please enter an integer between %1 and %2.";

// Reads a decimal integer as a dialog field holds it: blanks and tabs before
// and after it, an optional sign (no minus sign when isUnsigned), at least one
// digit; a value of 0 must be written from the digit 0 ("-0" is not a number). A value beyond 32 bits is held at the nearest 32-bit bound.
// False when the text is not such a number.
bool ParseDialogInteger(const QString& text, bool isUnsigned, int32_t& value);

class Dialog;

// One direction of the exchange between the members and the controls. When
// saving, the first invalid field shows its message, gets the focus with its
// whole text selected, and makes every later call of this exchange do nothing.
class DataExchange {
 public:
  DataExchange(Dialog& dialog, bool saveAndValidate);

  bool saveAndValidate() const { return save_; }
  bool failed() const { return failed_; }

  // Binds a control: the control with this number.
  QWidget* Control(int id);
  // An edit holding a decimal integer.
  void Text(int id, int32_t& value, bool isUnsigned = false);
  void Text(int id, QString& value);
  // Checks the value of the field last exchanged by Text (saving only);
  // outside [min, max] the range message, with the exclamation icon.
  void MinMax(int32_t value, int32_t min, int32_t max);
  // The index of the checked button in the radio group starting at firstId,
  // -1 for none; loading a value outside the group checks none.
  void Radio(int firstId, int32_t& value);
  // A check box: ticked for 1, clear for anything else; saved as 1 or 0.
  void Check(int id, int32_t& value);

 private:
  void Fail(const QString& message, bool exclamation);

  Dialog& dialog_;
  bool save_;
  bool failed_ = false;
  QWidget* lastField_ = nullptr;
};

class Dialog : public QDialog {
  Q_OBJECT

 public:
  // centred: placed over the owner when shown; otherwise at the template's position.
  Dialog(const DialogTemplate& dialog_template, bool centred, QWidget* parent = nullptr);
  ~Dialog() override;

  // Shows the dialog modally and returns its result.
  int DoModal();
  // Runs DoDataExchange; false when saving found an invalid field.
  bool UpdateData(bool saveAndValidate);
  QWidget* GetDlgItem(int id) const { return DialogItem(this, id); }
  const DialogTemplate& dialogTemplate() const { return template_; }
  const DialogUnits& units() const { return units_; }

  void setVisible(bool visible) override;

 protected:
  virtual void DoDataExchange(DataExchange& dx);
  // Fills the controls; true puts the focus on the first tab stop.
  virtual bool OnInitDialog();
  // Validates and takes the values, then closes with OK.
  virtual void OnOK();
  virtual void OnCancel();
  // Places the dialog over the centre of its owner.
  void CenterWindow();

 private:
  QWidget* Owner() const;

  const DialogTemplate& template_;
  DialogUnits units_;
  bool centred_;
  bool initialized_ = false;
};

}  // namespace vorn::platform
