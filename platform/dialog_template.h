// Dialog templates: a dialog's controls as data, and the builder that turns a
// template into Qt widgets.
//
// A template gives each control its kind, number, text, position and size in
// dialog units, and its style. Dialog units follow the dialog font: a
// horizontal unit is a quarter of the font's average character width (the
// mean advance of the 52 letters A-Z, a-z), a vertical unit an eighth of its
// height, so that a layout keeps its proportions whatever font and screen the
// desktop has. The font "MS Sans Serif" stands for the desktop's own
// sans-serif UI font at the template's point size.
//
// The builder creates the controls as children of the dialog in template
// order, which is the tab order; each control's object name is its number
// (controls numbered kStaticId have none). Every control gets an accessible
// name: its text without the '&' of a mnemonic and without surrounding
// blanks; an edit or a list box takes the text of the label beside it (to its
// left on the same line, else the nearest above it). The radio buttons from a
// control with kGroup to the next control with kGroup form one exclusive
// group, counted 0, 1, 2 in template order.
//
// This header needs no Qt: the tables in res/ include it.
#pragma once

#include <span>

class QButtonGroup;
class QFont;
class QPoint;
class QRect;
class QWidget;

namespace vorn::platform {

enum class ControlKind {
  kPushButton,
  kDefPushButton,    // the button that Enter presses
  kOwnerDrawButton,  // drawn by its owner: the picture of a BitmapButton
  kRadioButton,      // an automatic radio button
  kCheckBox,         // an automatic check box
  kEdit,             // one line, bordered, scrolls horizontally
  kListBox,
  kGroupBox,         // a frame with a title; clicks pass through it
  kLabel,            // static text, left-aligned unless a style says otherwise
};

// Style bits of a control.
enum ControlStyle : unsigned {
  kGroup = 1u << 0,        // starts a group (and a radio group)
  kTabStop = 1u << 1,      // Tab stops here
  kDisabled = 1u << 2,
  kAlignRight = 1u << 3,   // labels
  kAlignCenter = 1u << 4,  // labels
  kSunken = 1u << 5,       // labels: a sunken frame
  kReadOnly = 1u << 6,     // edits
  kExtendedSel = 1u << 7,  // list boxes: several entries can be selected
  kSort = 1u << 8,         // list boxes: the sort style (the dialog decides what it means)
  kWantKeys = 1u << 9,     // list boxes: key presses are reported to the dialog
  kNotify = 1u << 10,      // list boxes: clicks and double-clicks are reported
  kHScroll = 1u << 11,     // list boxes: a horizontal scroll bar
  kVScroll = 1u << 12,     // list boxes: a vertical scroll bar
};

// The number of labels and group boxes.
inline constexpr int kStaticId = -1;

struct TemplateControl {
  ControlKind kind;
  int id;
  const char* text;
  int x, y, cx, cy;  // dialog units, relative to the dialog's client area
  unsigned style = 0;
  // The accessible name where the text does not serve (a picture's caption).
  const char* name = nullptr;
};

struct DialogTemplate {
  int number;
  const char* caption;  // null for a child dialog (a dialog bar)
  const char* fontName;
  int pointSize;
  int x, y;    // dialog units from the owner's client area (where not centred)
  int cx, cy;  // client size, dialog units
  std::span<const TemplateControl> controls;
};

inline constexpr const char* kDialogFontName = "MS Sans Serif";

// Pixels per dialog unit: baseX / 4 across, baseY / 8 down.
struct DialogUnits {
  int baseX = 0, baseY = 0;
  int X(int units) const { return units * baseX / 4; }
  int Y(int units) const { return units * baseY / 8; }
  QRect Rect(int x, int y, int cx, int cy) const;
};

// The dialog font of a template: the desktop's sans-serif UI font at the
// template's point size, whatever face the template names.
QFont DialogFont(const DialogTemplate& dialog);
DialogUnits DialogUnitsOf(const QFont& font);

// Creates the template's controls in dialog and gives dialog the template's
// font, caption and fixed client size. Returns the units it laid out with.
DialogUnits BuildDialogControls(QWidget* dialog, const DialogTemplate& dialog_template);

// The control with this number, or null.
QWidget* DialogItem(const QWidget* dialog, int id);
// The exclusive group of radio buttons that starts with control firstId, or null.
QButtonGroup* RadioGroup(const QWidget* dialog, int firstId);
// The immediate child of parent at pos (parent coordinates), hidden and
// disabled children included, the first in template order when several
// overlap; null when there is none.
QWidget* ChildWindowFromPoint(const QWidget* parent, const QPoint& pos);

}  // namespace vorn::platform
