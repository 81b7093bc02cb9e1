// The colour chooser: QColorDialog, modal over its owner.
#pragma once

#include <QColor>
#include <optional>

class QWidget;

namespace vorn::platform {

// The colour the user confirmed, starting from initial; nothing when cancelled.
std::optional<QColor> ChooseColor(const QColor& initial, QWidget* owner);

// Tests answer the chooser instead; returns the previous one (null: the real one).
using ColorChooser = std::optional<QColor> (*)(const QColor& initial);
ColorChooser SetColorChooser(ColorChooser chooser);

}  // namespace vorn::platform
