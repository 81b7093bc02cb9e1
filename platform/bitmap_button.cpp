/*
 * Shows an owner-drawn button one of up to four pictures, chosen by the button's state. AutoLoad
 * finds the control, loads the pictures and connects press and release to Refresh, which picks one
 * and hands it to the OwnerDrawButton to paint. Bitmap names are resolved against one root string
 * shared by the whole process.
 */
#include "platform/bitmap_button.h"

#include <QEvent>
#include <QPainter>
#include <utility>

#include "platform/dialog_template.h"

namespace vorn::platform {

namespace {
QString& BitmapRoot() {
  static QString root = QStringLiteral(":/bitmaps");
  return root;
}
}  // namespace

OwnerDrawButton::OwnerDrawButton(QWidget* parent) : QAbstractButton(parent) {}

void OwnerDrawButton::SetPicture(const QPixmap& picture) {
  picture_ = picture;
  update();
}

// Without a picture the hint is the current size, so it asks for no change.
QSize OwnerDrawButton::sizeHint() const { return picture_.isNull() ? size() : picture_.size(); }

void OwnerDrawButton::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;  // an empty area
  QPainter painter(this);
  painter.drawPixmap(0, 0, picture_);
}

QPixmap LoadBitmap(const QString& name) {
  return QPixmap(BitmapRoot() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

QString SetBitmapRoot(const QString& root) { return std::exchange(BitmapRoot(), root); }

bool BitmapButton::AutoLoad(int id, QWidget* dialog) {
  button_ = qobject_cast<OwnerDrawButton*>(DialogItem(dialog, id));
  if (!button_) return false;
  // A caption of "OK" loads OKU, OKD, OKF and OKX.
  QString name = button_->text();
  normal_ = LoadBitmap(name + QLatin1Char('U'));
  if (normal_.isNull()) return false;
  pressed_ = LoadBitmap(name + QLatin1Char('D'));
  focused_ = LoadBitmap(name + QLatin1Char('F'));
  disabled_ = LoadBitmap(name + QLatin1Char('X'));
  button_->resize(normal_.size());
  // The lambdas keep this, so the BitmapButton must stay at its address for as long as the button
  // can emit.
  QObject::connect(button_, &QAbstractButton::pressed, button_, [this] { Refresh(); });
  QObject::connect(button_, &QAbstractButton::released, button_, [this] { Refresh(); });
  Refresh();
  return true;
}

void BitmapButton::Refresh() {
  // A picture that is missing falls back to the normal one.
  const QPixmap* picture = &normal_;
  // Disabled outranks pressed, and pressed outranks focused.
  if (!button_->isEnabled()) {
    if (!disabled_.isNull()) picture = &disabled_;
  } else if (button_->isDown()) {
    if (!pressed_.isNull()) picture = &pressed_;
  } else if (button_->hasFocus() && !focused_.isNull()) {
    picture = &focused_;
  }
  button_->SetPicture(*picture);
}

}  // namespace vorn::platform
