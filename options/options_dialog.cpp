/*
 * Runs the options dialog on a working copy of the global formatOptions. UpdateData moves values
 * between the members and the controls through DoDataExchange: true reads and validates the
 * controls, false fills them. OK and OK/Save pass through WriteBackOptions, which changes the
 * global record only after validation succeeds, while Default changes the record first and then
 * refreshes the dialog. The swatch colours stay in the dialog's own members and are not part of
 * that record.
 */
#include "options/options_dialog.h"

#include <QAbstractButton>
#include <QEvent>
#include <QLineEdit>
#include <QMouseEvent>

#include "options/option_table.h"
#include "options/profile.h"
#include "platform/color_chooser.h"
#include "platform/message_box.h"
#include "res/dialog_templates.h"

namespace vorn {

using namespace res;

namespace {
constexpr int kEdits[] = {IDC_START_INDENT, IDC_INTERVAL, IDC_WRAP_LENGTH};

// The range check of a number field, with the bounds of its option.
void MinMax(platform::DataExchange& dx, int32_t value, int32_t FormatOptions::*field) {
  // Bounds come from the option table, so the dialog and the checked profile loader accept the
  // same range, for interval -4 to 256.
  const OptionSpec& option = OptionOf(field);
  dx.MinMax(value, option.min, option.max);
}
}  // namespace

// The base constructor must already have made the controls, since the buttons and edits are looked
// up right here.
COptionsDialog::COptionsDialog(QWidget* parent)
    : platform::Dialog(GetDialogTemplate(IDD_OPTIONS), /*centred=*/true, parent) {
  CopyFrom(formatOptions);
  connect(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_DEFAULT)), &QAbstractButton::clicked,
          this, [this] { OnDefault(); });
  connect(qobject_cast<QAbstractButton*>(GetDlgItem(IDC_OK_SAVE)), &QAbstractButton::clicked,
          this, [this] { OnOkSave(); });
  // eventFilter sees the focus events of these edits only because of this registration.
  for (int id : kEdits) GetDlgItem(id)->installEventFilter(this);
}

COptionsDialog::~COptionsDialog() = default;

// Leaves out wrapLines and tabWidth, which have no control here. A new option in the dialog needs
// a line here, in WriteBackOptions and in DoDataExchange.
void COptionsDialog::CopyFrom(const FormatOptions& options) {
  startIndent = options.startIndent;
  interval = options.interval;
  alignment = options.alignment;
  matchParenthesis = options.matchParenthesis;
  multiItem = options.multiItem;
  newLineAfterSelect = options.newLineAfterSelect;
  newLineOnSelect = options.newLineOnSelect;
  keywordCase = options.keywordCase;
  wrapLength = options.wrapLength;
  andOrPosition = options.andOrPosition;
}

void COptionsDialog::DoDataExchange(platform::DataExchange& dx) {
  // This order is the order in which the fields are validated.
  backgroundSwatch = dx.Control(IDC_BACKGROUND_SWATCH);
  // Until the first exchange both swatch pointers are null, and mousePressEvent allows for that.
  textSwatch = dx.Control(IDC_TEXT_SWATCH);
  dx.Text(IDC_START_INDENT, startIndent, /*isUnsigned=*/true);
  MinMax(dx, startIndent, &FormatOptions::startIndent);
  // Not marked unsigned like the other two number fields, because this range begins below zero.
  // Each MinMax follows the Text that supplies its value.
  dx.Text(IDC_INTERVAL, interval);
  MinMax(dx, interval, &FormatOptions::interval);
  dx.Radio(IDC_ALIGN_LEFT, alignment);
  dx.Check(IDC_MATCH_PAREN, matchParenthesis);
  dx.Check(IDC_MULTI_ITEM, multiItem);
  dx.Check(IDC_NEWLINE_AFTER_SELECT, newLineAfterSelect);
  dx.Check(IDC_NEWLINE_ON_SELECT, newLineOnSelect);
  dx.Radio(IDC_CASE_UPPER, keywordCase);
  dx.Text(IDC_WRAP_LENGTH, wrapLength, /*isUnsigned=*/true);
  MinMax(dx, wrapLength, &FormatOptions::wrapLength);
  dx.Radio(IDC_ANDOR_BEGINNING, andOrPosition);
}

bool COptionsDialog::OnInitDialog() {
  platform::Dialog::OnInitDialog();
  // A missing logo only brings up a message; the dialog still opens.
  if (!logoButton.AutoLoad(IDC_OPTIONS_LOGO, this)) platform::MessageBox(kFailLoadBitmaps);
  return true;  // the focus goes to the first tab stop
}

bool COptionsDialog::WriteBackOptions() {
  // Returns before the first assignment, so a single invalid field leaves the whole global record
  // as it was.
  if (!UpdateData(true)) return false;
  formatOptions.startIndent = startIndent;
  formatOptions.interval = interval;
  formatOptions.alignment = alignment;
  formatOptions.matchParenthesis = matchParenthesis;
  formatOptions.multiItem = multiItem;
  formatOptions.newLineAfterSelect = newLineAfterSelect;
  formatOptions.newLineOnSelect = newLineOnSelect;
  formatOptions.keywordCase = keywordCase;
  formatOptions.wrapLength = wrapLength;
  formatOptions.andOrPosition = andOrPosition;
  return true;
}

void COptionsDialog::ShowOptions() {
  CopyFrom(formatOptions);
  UpdateData(false);
}

void COptionsDialog::OnOK() {
  // With an invalid field the dialog stays open for correction.
  if (WriteBackOptions()) accept();
}

void COptionsDialog::OnOkSave() {
  if (!WriteBackOptions()) return;
  // Saves from the global record, so the write-back has to come first. The dialog closes whether
  // or not the profile could be written, since no result comes back.
  SaveFormatOptions();
  accept();
}

// Uses the record's own initial values rather than the table's fallbacks, which can differ.
// Whatever was typed into the controls is overwritten.
void COptionsDialog::OnDefault() {
  // The whole record, wrapLines and tabWidth included; a later Cancel keeps it.
  formatOptions = FormatOptions();
  ShowOptions();
}

bool COptionsDialog::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn)
    if (auto* edit = qobject_cast<QLineEdit*>(watched)) {
      edit->selectAll();  // from the first character to the end, the caret in view
      // False lets the edit handle the focus event as usual after the selection.
      return false;
    }
  return platform::Dialog::eventFilter(watched, event);
}

void COptionsDialog::mousePressEvent(QMouseEvent* event) {
  // The swatches take no clicks themselves: a click on one reaches the dialog.
  if (event->button() == Qt::LeftButton) {
    QWidget* child = platform::ChildWindowFromPoint(this, event->position().toPoint());
    // The test of child keeps a click on no control from matching a swatch pointer that is still
    // null.
    QColor* colour = child && child == backgroundSwatch ? &backgroundColor
                     : child && child == textSwatch     ? &textColor
                                                        : nullptr;
    // No choice leaves the old colour in place. A chosen one takes effect at once and is not
    // undone by Cancel.
    if (colour)
      if (std::optional<QColor> chosen = platform::ChooseColor(*colour, this)) *colour = *chosen;
  }
  platform::Dialog::mousePressEvent(event);
}

void COptionsDialog::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers a press before the double-click, so mousePressEvent has already handled the first
  // click on the swatch.
  if (event->button() == Qt::LeftButton &&
      platform::ChildWindowFromPoint(this, event->position().toPoint()) ==
          GetDlgItem(IDC_TEXT_SWATCH))
    platform::MessageBox("Hit color window");
  // A double-click does nothing else here (the base would take it for a second press).
  event->accept();
}

}  // namespace vorn
