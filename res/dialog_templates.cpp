/*
 * Holds the layouts of four dialogs as constant tables and finds one by its number. Each
 * DialogTemplate refers to its array of controls through a span and copies nothing, so the arrays
 * need the static storage they have here. The order of the rows carries meaning: it sets the tab
 * order, the extent of each radio group and which of two overlapping controls is found first.
 * Control numbers need to be unique only within one table; 1026, for instance, is a colour label
 * in the options dialog and the list in the batch dialog.
 */
#include "res/dialog_templates.h"

#include <stdexcept>
#include <string>

#include "res/resource_ids.h"

namespace vorn::res {

namespace {

using platform::ControlKind;
using platform::TemplateControl;
using platform::kStaticId;
using enum platform::ControlStyle;

// ControlKind is a scoped enum, so its values need these aliases to stand bare in the rows. The
// style bits are unscoped: kGroup | kTabStop is simply the unsigned value 3.
constexpr ControlKind kPush = ControlKind::kPushButton;
constexpr ControlKind kDefPush = ControlKind::kDefPushButton;
constexpr ControlKind kOwnerDraw = ControlKind::kOwnerDrawButton;
constexpr ControlKind kRadio = ControlKind::kRadioButton;
constexpr ControlKind kCheck = ControlKind::kCheckBox;
constexpr ControlKind kEdit = ControlKind::kEdit;
constexpr ControlKind kList = ControlKind::kListBox;
constexpr ControlKind kGroupBox = ControlKind::kGroupBox;
constexpr ControlKind kLabel = ControlKind::kLabel;

// The logo's caption names its bitmaps ("FMTLOGOU").
constexpr const char* kLogoName = "Vorn logo";

// ---- 100: the about box, at 34,22 from its owner.
constexpr TemplateControl kAboutControls[] = {
    {kLabel, kStaticId, "Vorn Version 1.1", 130, 23, 119, 8},
    {kDefPush, 1, "OK", 158, 60, 32, 14, kGroup | kTabStop},
    {kOwnerDraw, IDC_ABOUT_LOGO, "FMTLOGO", 12, 14, 90, 62, kDisabled | kTabStop, kLogoName},
};
// Sizes are in dialog units. With a base of 6 by 13 pixels, for example, the client area of 268 by
// 102 comes out as 268 * 6 / 4 = 402 by 102 * 13 / 8 = 165 pixels, rounded down.
constexpr DialogTemplate kAbout{IDD_ABOUTBOX, "About Vorn", platform::kDialogFontName, 8,
                                34, 22, 268, 102, kAboutControls};

// ---- 102: the options dialog, centred. Template order is the tab order.
constexpr TemplateControl kOptionsControls[] = {
    {kRadio, IDC_ALIGN_LEFT, "Left", 149, 34, 35, 11, kGroup | kTabStop},
    {kRadio, IDC_ALIGN_CENTER, "Center", 149, 50, 35, 11, kTabStop},
    {kRadio, IDC_ALIGN_RIGHT, "Right", 149, 65, 35, 11, kTabStop},
    {kRadio, IDC_ANDOR_BEGINNING, "Beginning", 222, 37, 51, 11, kGroup | kTabStop},
    {kRadio, IDC_ANDOR_END, "End of line", 222, 51, 51, 11, kTabStop},
    {kRadio, IDC_ANDOR_ANYWHERE, "Anywhere", 222, 65, 51, 11, kTabStop},
    {kRadio, IDC_CASE_UPPER, "Upper", 15, 120, 42, 11, kGroup | kTabStop},
    {kRadio, IDC_CASE_NO_CHANGE, "No Change", 15, 136, 53, 11, kTabStop},
    {kRadio, IDC_CASE_LOWER, "Lower", 15, 151, 43, 11, kTabStop},
    {kCheck, IDC_MULTI_ITEM, "Multi Item in a line", 92, 117, 80, 10, kTabStop},
    {kCheck, IDC_NEWLINE_ON_SELECT, "Newline on SELECT", 92, 129, 80, 11, kTabStop},
    {kCheck, IDC_NEWLINE_AFTER_SELECT, "Newline after SELECT", 92, 142, 88, 10, kTabStop},
    {kCheck, IDC_MATCH_PAREN, "Match Parenthesis", 92, 154, 80, 11, kTabStop},
    {kEdit, IDC_WRAP_LENGTH, "", 244, 119, 25, 12, kTabStop},
    {kEdit, IDC_INTERVAL, "", 244, 138, 25, 12, kTabStop},
    {kEdit, IDC_START_INDENT, "", 244, 155, 25, 12, kTabStop},
    {kDefPush, 1, "OK", 104, 184, 44, 13, kTabStop},
    {kPush, 2, "Cancel", 220, 183, 44, 13, kTabStop},
    {kGroupBox, kStaticId, "Alignment", 141, 20, 63, 63},
    {kLabel, kStaticId, "Wrap length", 200, 121, 41, 8, kAlignRight | kGroup},
    {kLabel, kStaticId, "Interval ", 200, 140, 41, 8, kAlignRight | kGroup},
    {kGroupBox, kStaticId, "AND/OR Position", 212, 21, 73, 63},
    {kLabel, kStaticId, "Indentation", 200, 157, 41, 8, kAlignRight | kGroup},
    {kGroupBox, kStaticId, "Key Word Case", 6, 104, 65, 63},
    {kGroupBox, kStaticId, "Style", 84, 106, 102, 63},
    {kOwnerDraw, IDC_OPTIONS_LOGO, "FMTLOGO", 9, 21, 50, 36, kDisabled, kLogoName},
    {kPush, IDC_DEFAULT, "Default", 49, 184, 44, 13, kTabStop},
    {kPush, IDC_OK_SAVE, "OK/Save", 159, 183, 44, 13, kTabStop},
    {kLabel, IDC_BACKGROUND_SWATCH, "Background", 191, 101, 47, 12,
     kAlignCenter | kSunken | kGroup},
    {kLabel, IDC_TEXT_SWATCH, "Text", 242, 101, 27, 12, kAlignCenter | kSunken | kGroup},
};
// Three radio groups of three start at Left, Beginning and Upper; the first label with kGroup ends
// the last one. The index within a group follows the rows, not the control numbers: Beginning is 0
// although its number, 1010, is higher than those of End of line (1008) and Anywhere (1009). The
// group boxes come after the radio buttons they surround, so a search by point in template order
// meets the button before the frame.
constexpr DialogTemplate kOptions{IDD_OPTIONS, "Beautifier Settings", platform::kDialogFontName,
                                  8, 0, 0, 298, 213, kOptionsControls};

// ---- 110: the dialog bar, a child of the main frame.
constexpr TemplateControl kCommandBarControls[] = {
    {kPush, IDC_OPTION, "Option", 2, 18, 27, 19},
    {kPush, IDC_BATCH, "Batch", 1, 41, 27, 19},
};
// BuildDialogBar makes a push button of every row without looking at its kind or style, and sends
// the control's number as the command. A row added here must therefore be a button whose number is
// a valid command.
constexpr DialogTemplate kCommandBar{IDD_COMMAND_BAR, nullptr, "Times New Roman", 8,
                                     0, 0, 32, 248, kCommandBarControls};

// ---- 125: the batch dialog, centred.
constexpr TemplateControl kBatchControls[] = {
    {kDefPush, 1, "Beautify", 259, 107, 50, 14, kTabStop},
    {kPush, 2, "Close", 259, 159, 50, 14, kTabStop},
    {kList, IDC_BATCH_LIST, nullptr, 19, 40, 235, 157,
     kTabStop | kVScroll | kHScroll | kNotify | kSort | kWantKeys | kExtendedSel},
    {kLabel, kStaticId, "Files to be formatted", 22, 27, 86, 8},
    {kPush, IDC_ADD_FILE, "Add file", 259, 45, 50, 14, kTabStop},
    {kPush, IDC_REMOVE, "Remove", 259, 73, 50, 14, kTabStop},
    {kPush, IDC_SAVE_LIST, "Save list", 259, 8, 50, 14, kTabStop},
    {kPush, IDC_LOAD_LIST, "Load list", 205, 8, 50, 14, kTabStop},
    {kLabel, kStaticId, "Batch List", 23, 10, 41, 8},
    {kEdit, IDC_JOB_LIST_PATH, "", 66, 8, 133, 14, kReadOnly | kTabStop},
};
// The list has no text of its own; its accessible name comes from "Files to be formatted", the
// nearest label above it. Moving or removing that label changes what a screen reader says. The
// path field likewise depends on "Batch List" to its left.
constexpr DialogTemplate kBatch{IDD_BATCH, "batch format", platform::kDialogFontName, 8,
                                0, 0, 332, 204, kBatchControls};

// A new template can be found only once it is listed here.
constexpr const DialogTemplate* kTemplates[] = {&kAbout, &kOptions, &kCommandBar, &kBatch};

}  // namespace

// The reference stays valid for the whole run, since the templates are static constants. An
// unlisted number such as 111 throws with the text "no dialog template 111".
const DialogTemplate& GetDialogTemplate(int number) {
  for (const DialogTemplate* t : kTemplates)
    if (t->number == number) return *t;
  throw std::out_of_range("no dialog template " + std::to_string(number));
}

}  // namespace vorn::res
