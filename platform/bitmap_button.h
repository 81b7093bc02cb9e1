// Bitmap buttons: an owner-drawn button of a dialog template shows pictures
// named after its caption. The pictures are the named bitmaps: Qt resources
// at <bitmap root>/<NAME>.png (root ":/bitmaps" unless SetBitmapRoot moved it).
#pragma once

#include <QAbstractButton>
#include <QPixmap>
#include <QString>

namespace vorn::platform {

// The widget of an owner-drawn control: draws its picture, nothing else.
class OwnerDrawButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit OwnerDrawButton(QWidget* parent = nullptr);
  const QPixmap& picture() const { return picture_; }
  void SetPicture(const QPixmap& picture);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap picture_;
};

// The named bitmap, or a null pixmap when there is none.
QPixmap LoadBitmap(const QString& name);
// Tests point the named bitmaps elsewhere; returns the previous root.
QString SetBitmapRoot(const QString& root);

class BitmapButton {
 public:
  // Takes over the owner-drawn control id of dialog: loads the bitmaps named
  // by its caption followed by "U" (normal, required), "D" (pressed), "F"
  // (focused) and "X" (disabled) and resizes the control to the normal
  // picture. False when the normal picture cannot be loaded: the control
  // stays empty.
  bool AutoLoad(int id, QWidget* dialog);

  OwnerDrawButton* button() const { return button_; }

 private:
  OwnerDrawButton* button_ = nullptr;
  QPixmap normal_, pressed_, focused_, disabled_;
  void Refresh();
};

}  // namespace vorn::platform
