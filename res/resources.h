// The resources as data: menus, accelerator tables, toolbars and the string
// table (the dialog templates are in dialog_templates.h). qt_resources.h turns them into Qt objects; nothing else
// spells a menu text or a key.
#pragma once

#include <span>
#include <string_view>

#include "res/dialog_templates.h"
#include "res/resource_ids.h"

namespace vorn::res {

// One menu item; a separator has no text and command 0.
struct MenuItem {
  const char* text;
  int command;
  bool grey = false;
};

// One popup of a menu bar; a popup without text is a separator on the bar
// (where a container merges its menus in).
struct MenuPopup {
  const char* text;
  std::span<const MenuItem> items;
};

struct Menu {
  int number;
  std::span<const MenuPopup> popups;
};

// One accelerator: key label as written ("Ctrl+B", "Shift+Insert") and command.
struct Accelerator {
  const char* keys;
  int command;
};

struct AcceleratorTable {
  int number;
  std::span<const Accelerator> entries;
};

// One toolbar button; command 0 is a separator. The name is the button's
// tool tip and accessible name.
struct ToolbarButton {
  int command;
  const char* name = nullptr;
};

struct Toolbar {
  int bitmap;           // bitmap resource number
  int imageWidth;       // 16
  int imageHeight;      // 15
  int imageCount;       // images in the bitmap
  std::span<const ToolbarButton> buttons;  // buttons take the images in order
};

// One item of the editor's context menu, shown only while its condition
// holds; a separator has no text and command 0.
enum class ContextCondition { kAlways, kCanUndo, kSelection, kNoSelection, kClipboardText };
struct ContextMenuItem {
  ContextCondition when;
  const char* text;
  int command;
};

struct StringEntry {
  int number;
  const char* text;
};

const Menu& GetMenu(int number);             // 2, 3, 4, 5
const AcceleratorTable& GetAccelerators(int number);  // 2, 4, 5
const Toolbar& MainToolbar();                // bitmap 2
const Toolbar& InPlaceToolbar();             // bitmap 4
const DialogTemplate& CommandBar();          // template 110
std::span<const ContextMenuItem> EditorContextMenu();
std::span<const StringEntry> StringTable();

// The string with this number, or an empty text.
std::string_view LoadString(int number);

// Field n (0-based) of a document-template string: fields separated by line feeds.
std::string_view DocStringField(std::string_view docString, int field);

// Path of an image file under res/images, as a Qt resource path.
const char* ToolbarImagePath(int bitmap);
inline constexpr const char* kAppIconPath = ":/vorn/images/vorn.png";

// Messages of the framework that the application shows.
inline constexpr const char* kFileTooLarge = "The file is too large to open.";
inline constexpr int kMaxEditChars = 1048575;  // the edit control's limit

}  // namespace vorn::res
