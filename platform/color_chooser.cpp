/*
 * Asks for a colour with a modal QColorDialog, unless a replacement function is installed, which
 * then answers alone and never sees the owner.
 */
#include "platform/color_chooser.h"

#include <QColorDialog>
#include <utility>

namespace vorn::platform {

namespace {
ColorChooser& Chooser() {
  static ColorChooser chooser = nullptr;
  return chooser;
}
}  // namespace

std::optional<QColor> ChooseColor(const QColor& initial, QWidget* owner) {
  if (Chooser()) return Chooser()(initial);
  QColorDialog dialog(initial, owner);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.selectedColor();
}

// Passing the returned pointer back later restores the earlier chooser.
ColorChooser SetColorChooser(ColorChooser chooser) { return std::exchange(Chooser(), chooser); }

}  // namespace vorn::platform
