/*
 * Moves values between a dialog's members and its controls, and carries the dialog from its first
 * showing to its closing. The constructor builds the controls and connects OK and Cancel; the
 * first setVisible(true) fills the controls through OnInitDialog and places the window. UpdateData
 * makes one DataExchange per pass and gives it to DoDataExchange, whose calls share the failed
 * flag and the last field. OK saves along the same path and closes only when no field failed.
 */
#include "platform/dialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <limits>

#include "platform/message_box.h"

namespace vorn::platform {

// On failure value is left untouched.
bool ParseDialogInteger(const QString& text, bool isUnsigned, int32_t& value) {
  qsizetype i = 0, n = text.size();
  auto blank = [&](qsizetype k) { return text[k] == QLatin1Char(' ') || text[k] == QLatin1Char('\t'); };
  while (i < n && blank(i)) ++i;
  // Marks the sign or first digit for the zero test below: "00" passes, while "+0" and "-0" fail.
  const qsizetype first = i;
  bool negative = false;
  if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
    negative = text[i] == QLatin1Char('-');
    if (negative && isUnsigned) return false;
    ++i;
  }
  qsizetype digits = i;
  long long magnitude = 0;
  constexpr long long kLimit = 1LL << 32;  // past every 32-bit value
  while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
    // Capping at each digit keeps long input from overflowing: "99999999999" stops at 4294967296
    // and is then clamped to 2147483647.
    magnitude = std::min(kLimit, magnitude * 10 + (text[i].unicode() - '0'));
    ++i;
  }
  if (i == digits) return false;
  while (i < n && blank(i)) ++i;
  if (i != n) return false;
  // A value that reads as 0 is a number only when it is written from the digit 0.
  if (magnitude == 0 && text[first] != QLatin1Char('0')) return false;
  long long v = negative ? -magnitude : magnitude;
  v = std::clamp<long long>(v, std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int32_t>::max());
  value = int32_t(v);
  return true;
}

DataExchange::DataExchange(Dialog& dialog, bool saveAndValidate)
    : dialog_(dialog), save_(saveAndValidate) {}

// Gives null after a failure as well as for an unknown number, so callers must test the result.
QWidget* DataExchange::Control(int id) { return failed_ ? nullptr : dialog_.GetDlgItem(id); }

void DataExchange::Fail(const QString& message, bool exclamation) {
  failed_ = true;
  MessageBox(message.toStdString(), exclamation ? MessageIcon::kExclamation : MessageIcon::kNone);
  if (!lastField_) return;
  // Focus moves only after the message box has closed, since the box holds it while open.
  lastField_->setFocus(Qt::OtherFocusReason);
  if (auto* edit = qobject_cast<QLineEdit*>(lastField_)) edit->selectAll();
}

void DataExchange::Text(int id, int32_t& value, bool isUnsigned) {
  if (failed_) return;
  auto* edit = qobject_cast<QLineEdit*>(dialog_.GetDlgItem(id));
  // Stored even when null, so that a failing MinMax cannot send the focus to an earlier field.
  lastField_ = edit;
  if (!edit) return;
  if (!save_) {
    // A stored value is shown as it is, also one that the field would refuse.
    edit->setText(QString::number(value));
    return;
  }
  int32_t read = 0;
  if (!ParseDialogInteger(edit->text(), isUnsigned, read)) {
    Fail(QString::fromLatin1(isUnsigned ? kParseUIntMessage : kParseIntMessage), false);
    return;
  }
  value = read;
}

void DataExchange::Text(int id, QString& value) {
  if (failed_) return;
  auto* edit = qobject_cast<QLineEdit*>(dialog_.GetDlgItem(id));
  lastField_ = edit;
  if (!edit) return;
  if (save_)
    value = edit->text();
  else
    edit->setText(value);
}

void DataExchange::MinMax(int32_t value, int32_t min, int32_t max) {
  if (failed_ || !save_) return;
  if (value < min || value > max)
    Fail(QString::fromLatin1(kRangeMessage).arg(min).arg(max), true);
}

void DataExchange::Radio(int firstId, int32_t& value) {
  if (failed_) return;
  // The group is found by the number of its first button; the ids in it count from 0 in template
  // order.
  QButtonGroup* group = RadioGroup(&dialog_, firstId);
  lastField_ = dialog_.GetDlgItem(firstId);
  if (!group) return;
  if (save_) {
    value = group->checkedId();
    return;
  }
  // An exclusive group keeps one button checked; to show none it lets go for a moment.
  group->setExclusive(false);
  // A value such as -1 matches no id and clears every button, which an exclusive group would
  // refuse.
  for (QAbstractButton* button : group->buttons()) button->setChecked(group->id(button) == value);
  group->setExclusive(true);
}

void DataExchange::Check(int id, int32_t& value) {
  if (failed_) return;
  auto* box = qobject_cast<QAbstractButton*>(dialog_.GetDlgItem(id));
  lastField_ = box;
  if (!box) return;
  if (save_)
    value = box->isChecked() ? 1 : 0;
  else
    box->setChecked(value == 1);
}

// The template is kept by reference and must outlive the dialog: its position is read at the first
// showing.
Dialog::Dialog(const DialogTemplate& dialog_template, bool centred, QWidget* parent)
    : QDialog(parent), template_(dialog_template), centred_(centred) {
  units_ = BuildDialogControls(this, template_);
  if (auto* ok = qobject_cast<QAbstractButton*>(GetDlgItem(1)))
    connect(ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
  // Only the button comes through OnCancel; Escape and closing the window go straight to QDialog's
  // reject().
  if (auto* cancel = qobject_cast<QAbstractButton*>(GetDlgItem(2)))
    connect(cancel, &QAbstractButton::clicked, this, [this] { OnCancel(); });
}

Dialog::~Dialog() = default;

int Dialog::DoModal() { return exec(); }

// Fields are stored one by one, so members exchanged before a failing field keep their new values.
bool Dialog::UpdateData(bool saveAndValidate) {
  DataExchange dx(*this, saveAndValidate);
  DoDataExchange(dx);
  return !dx.failed();
}

void Dialog::DoDataExchange(DataExchange&) {}

bool Dialog::OnInitDialog() {
  UpdateData(false);
  return true;
}

void Dialog::OnOK() {
  if (!UpdateData(true)) return;
  accept();
}

void Dialog::OnCancel() { reject(); }

QWidget* Dialog::Owner() const {
  if (parentWidget()) return parentWidget()->window();
  QWidget* owner = OwnerWindow();
  // A dialog that is itself the owner window must not be placed relative to itself.
  return owner && owner != this ? owner : nullptr;
}

void Dialog::CenterWindow() {
  QWidget* owner = Owner();
  QRect area = owner ? owner->frameGeometry()
                     : (screen() ? screen()->availableGeometry() : QRect());
  if (area.isEmpty()) return;
  QRect frame = frameGeometry();
  // With an area of 800 by 600 at the origin, whose centre is (399, 299), a frame of 200 by 100
  // goes to (299, 249).
  move(area.center() - QPoint(frame.width() / 2, frame.height() / 2) +
       (pos() - frame.topLeft()));
}

void Dialog::setVisible(bool visible) {
  if (visible && !initialized_) {
    // Set before OnInitDialog so that a show made from inside it does not initialize again.
    // Waiting until the first showing also lets a derived class's override run, which a call from
    // the constructor would not reach.
    initialized_ = true;
    bool focusFirst = OnInitDialog();
    if (centred_) {
      CenterWindow();
    } else if (QWidget* owner = Owner()) {
      move(owner->mapToGlobal(QPoint(units_.X(template_.x), units_.Y(template_.y))));
    } else {
      move(units_.X(template_.x), units_.Y(template_.y));
    }
    // Shown before the focus search, because OnInitDialog may have hidden or disabled controls and
    // the window must be up to take the focus.
    QDialog::setVisible(true);
    if (focusFirst)
      for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain())
        if (w->parentWidget() == this && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() &&
            w->isVisibleTo(this)) {
          w->setFocus(Qt::TabFocusReason);
          break;
        }
    return;
  }
  QDialog::setVisible(visible);
}

}  // namespace vorn::platform
