/*
 * Holds menus, accelerators, toolbars, the context menu and strings as constant tables and finds
 * them by number. Item arrays come before the popups and menus that refer to them through spans,
 * and all of them have static storage, so what the lookups return stays valid for the whole run.
 * Command numbers tie the tables together: a menu item, a key, a button and a prompt belong to one
 * command when their numbers agree. An unknown menu or accelerator number throws, while an unknown
 * string number gives an empty text.
 */
#include "res/resources.h"

#include <algorithm>
#include <array>
#include <stdexcept>

namespace vorn::res {

namespace {

constexpr MenuItem kSep{nullptr, 0};

// ---- Menu 2: no document open.
constexpr MenuItem kMenu2File[] = {
    {"&New\tCtrl+N", ID_FILE_NEW},
    {"&Open...\tCtrl+O", ID_FILE_OPEN},
    kSep,
    {"P&rint Setup...", ID_FILE_PRINT_SETUP},
    kSep,
    {"Recent File", ID_FILE_MRU_FILE1, true},
    kSep,
    {"E&xit", ID_APP_EXIT},
};
// Shared by menus 2, 3 and 5, so an edit here shows in all three.
constexpr MenuItem kMenu2View[] = {
    {"&Toolbar", ID_VIEW_TOOLBAR},
    {"&Status Bar", ID_VIEW_STATUS_BAR},
};
constexpr MenuItem kMenu2Options[] = {
    {"Format &Options", ID_FORMAT_OPTIONS},
    {"Save Options", ID_SAVE_OPTIONS},
};
// The key after the tab is only label text here; kAccel2 ties Ctrl+Q to the command, so a new key
// has to be entered in both places.
constexpr MenuItem kMenu2Beautify[] = {
    {"Batch job", ID_BATCH_JOB},
    {"Form&at Clipboard\tCtrl+Q", ID_FORMAT_CLIPBOARD},
};
// Shared by menus 2, 4 and 5; menu 3 has its own shorter Help popup.
constexpr MenuItem kHelpFull[] = {
    {"&Index", ID_HELP_INDEX},
    {"&Using Help", ID_HELP_USING},
    kSep,
    {"&About Vorn...", ID_APP_ABOUT},
};
constexpr MenuPopup kMenu2[] = {
    {"&File", kMenu2File},       {"&View", kMenu2View}, {"Options", kMenu2Options},
    {"Beautify", kMenu2Beautify}, {"&Help", kHelpFull},
};

// ---- Menu 3: a document open.
constexpr MenuItem kMenu3File[] = {
    {"&New\tCtrl+N", ID_FILE_NEW},
    {"&Open...\tCtrl+O", ID_FILE_OPEN},
    {"&Close", ID_FILE_CLOSE},
    {"&Save\tCtrl+S", ID_FILE_SAVE},
    {"Save &As...", ID_FILE_SAVE_AS},
    kSep,
    {"&Print...\tCtrl+P", ID_FILE_PRINT},
    {"Print Pre&view", ID_FILE_PRINT_PREVIEW},
    {"P&rint Setup...", ID_FILE_PRINT_SETUP},
    {"&Mail To", ID_FILE_SEND_MAIL},
    kSep,
    {"Recent File", ID_FILE_MRU_FILE1, true},
    kSep,
    {"E&xit", ID_APP_EXIT},
};
// Ctrl+F and Ctrl+A belong to Paste Beautified and Beautify N Copy, so Find and Select All show no
// key.
constexpr MenuItem kMenu3Edit[] = {
    {"&Undo\tCtrl+Z", ID_EDIT_UNDO},
    kSep,
    {"Cu&t\tCtrl+X", ID_EDIT_CUT},
    {"&Copy\tCtrl+C", ID_EDIT_COPY},
    {"Clear", ID_EDIT_CLEAR},
    {"&Paste\tCtrl+V", ID_EDIT_PASTE},
    {"Paste Beautified\tCtrl+F", ID_PASTE_BEAUTIFIED},
    {"Find", ID_EDIT_FIND},
    {"&Replace", ID_EDIT_REPLACE},
    {"Select &All", ID_EDIT_SELECT_ALL},
};
constexpr MenuItem kMenu3Beautify[] = {
    {"&Beautify\tCtrl+B", ID_BEAUTIFY},
    {"Beautify &N Copy\tCtrl+A", ID_BEAUTIFY_N_COPY},
    {"Batch job", ID_BATCH_JOB},
    {"Format Clipboard\tCtrl+Q", ID_FORMAT_CLIPBOARD},
};
constexpr MenuItem kMenu3Options[] = {
    {"Beautify &Options", ID_FORMAT_OPTIONS},
    {"Save Options", ID_SAVE_OPTIONS},
};
constexpr MenuItem kMenu3Window[] = {
    {"&Cascade", ID_WINDOW_CASCADE},
    {"&Tile", ID_WINDOW_TILE_HORZ},
    {"&Arrange Icons", ID_WINDOW_ARRANGE},
};
constexpr MenuItem kMenu3Help[] = {
    {"Index", ID_HELP_INDEX},
    {"&About Vorn...", ID_APP_ABOUT},
};
constexpr MenuPopup kMenu3[] = {
    {"&File", kMenu3File},       {"&Edit", kMenu3Edit},  {"Beautify", kMenu3Beautify},
    {"Options", kMenu3Options},  {"&View", kMenu2View},  {"&Window", kMenu3Window},
    {"&Help", kMenu3Help},
};

// ---- Menu 4: in place.
constexpr MenuItem kEmbeddedEdit[] = {
    {"&Undo\tCtrl+Z", ID_EDIT_UNDO},
    kSep,
    {"Cu&t\tCtrl+X", ID_EDIT_CUT},
    {"&Copy\tCtrl+C", ID_EDIT_COPY},
    {"&Paste\tCtrl+V", ID_EDIT_PASTE},
};
// The bar reads Edit, null, null, Help. Code that walks the popups has to test the text first,
// since the two middle entries have neither text nor items.
constexpr MenuPopup kMenu4[] = {
    {"&Edit", kEmbeddedEdit},
    {nullptr, {}},
    {nullptr, {}},
    {"&Help", kHelpFull},
};

// ---- Menu 5: embedded object in its own window.
constexpr MenuItem kMenu5File[] = {
    {"&New\tCtrl+N", ID_FILE_NEW},
    {"&Open...\tCtrl+O", ID_FILE_OPEN},
    {"&Close", ID_FILE_CLOSE},
    {"&Update", ID_FILE_UPDATE},
    {"Save Copy &As...", ID_FILE_SAVE_COPY_AS},
    kSep,
    {"&Print...\tCtrl+P", ID_FILE_PRINT},
    {"Print Pre&view", ID_FILE_PRINT_PREVIEW},
    {"P&rint Setup...", ID_FILE_PRINT_SETUP},
    kSep,
    {"Recent File", ID_FILE_MRU_FILE1, true},
    kSep,
    {"E&xit", ID_APP_EXIT},
};
// No keys in the labels, because kAccel5 has no entry for either command.
constexpr MenuItem kMenu5Beautify[] = {
    {"&Beautify", ID_BEAUTIFY},
    {"Beautify &N Copy", ID_BEAUTIFY_N_COPY},
};
constexpr MenuItem kMenu5Window[] = {
    {"&New Window", ID_WINDOW_NEW},
    {"&Cascade", ID_WINDOW_CASCADE},
    {"&Tile", ID_WINDOW_TILE_HORZ},
    {"&Arrange Icons", ID_WINDOW_ARRANGE},
};
constexpr MenuPopup kMenu5[] = {
    {"&File", kMenu5File},      {"&Edit", kEmbeddedEdit}, {"Beautify", kMenu5Beautify},
    {"Options", kMenu3Options}, {"&View", kMenu2View},    {"&Window", kMenu5Window},
    {"&Help", kHelpFull},
};

// The first match wins in GetMenu, so a number may stand here only once.
constexpr Menu kMenus[] = {{2, kMenu2}, {3, kMenu3}, {4, kMenu4}, {5, kMenu5}};

// ---- Accelerators.
constexpr Accelerator kAccel2[] = {
    {"Ctrl+A", ID_BEAUTIFY_N_COPY},   {"Ctrl+B", ID_BEAUTIFY},
    {"Ctrl+C", ID_EDIT_COPY},         {"Ctrl+F", ID_PASTE_BEAUTIFIED},
    {"Ctrl+N", ID_FILE_NEW},          {"Ctrl+O", ID_FILE_OPEN},
    {"Ctrl+P", ID_FILE_PRINT},        {"Ctrl+Q", ID_FORMAT_CLIPBOARD},
    {"Ctrl+S", ID_FILE_SAVE},         {"Ctrl+X", ID_EDIT_CUT},
    {"Ctrl+V", ID_EDIT_PASTE},        {"Alt+Backspace", ID_EDIT_UNDO},
    {"Shift+Delete", ID_EDIT_CUT},    {"F1", ID_HELP},
    {"Shift+F1", ID_CONTEXT_HELP},    {"F6", ID_NEXT_PANE},
    {"Shift+F6", ID_PREV_PANE},       {"Ctrl+Insert", ID_EDIT_COPY},
    {"Shift+Insert", ID_EDIT_PASTE},  {"Ctrl+Z", ID_EDIT_UNDO},
};
// Holds just the editing and help keys; file and beautify keys are left out, as menu 4 has no such
// items. Undo, cut, copy and paste have two keys each.
constexpr Accelerator kAccel4[] = {
    {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+Insert", ID_EDIT_COPY},
    {"Ctrl+V", ID_EDIT_PASTE},       {"Shift+Insert", ID_EDIT_PASTE},
    {"Ctrl+X", ID_EDIT_CUT},         {"Shift+Delete", ID_EDIT_CUT},
    {"Ctrl+Z", ID_EDIT_UNDO},        {"Alt+Backspace", ID_EDIT_UNDO},
    {"F1", ID_HELP},                 {"Shift+F1", ID_CONTEXT_HELP},
};
// Ctrl+S means Update here, since kMenu5File offers Update in place of Save.
constexpr Accelerator kAccel5[] = {
    {"Ctrl+N", ID_FILE_NEW},         {"Ctrl+O", ID_FILE_OPEN},
    {"Ctrl+S", ID_FILE_UPDATE},      {"Ctrl+P", ID_FILE_PRINT},
    {"Ctrl+Z", ID_EDIT_UNDO},        {"Alt+Backspace", ID_EDIT_UNDO},
    {"Ctrl+X", ID_EDIT_CUT},         {"Shift+Delete", ID_EDIT_CUT},
    {"Ctrl+C", ID_EDIT_COPY},        {"Ctrl+Insert", ID_EDIT_COPY},
    {"Ctrl+V", ID_EDIT_PASTE},       {"Shift+Insert", ID_EDIT_PASTE},
    {"F6", ID_NEXT_PANE},            {"Shift+F6", ID_PREV_PANE},
    {"F1", ID_HELP},                 {"Shift+F1", ID_CONTEXT_HELP},
};
// There is no table 3; the keys for an open document, such as Ctrl+S and Ctrl+B, are in table 2.
constexpr AcceleratorTable kAccelTables[] = {{2, kAccel2}, {4, kAccel4}, {5, kAccel5}};

// ---- Toolbars.
constexpr ToolbarButton kMainButtons[] = {
    {ID_FILE_NEW, "New"},     {ID_FILE_OPEN, "Open"},  {ID_FILE_SAVE, "Save"},
    {0},
    {ID_FILE_PRINT, "Print"}, {ID_FILE_PRINT_PREVIEW, "Print Preview"},
    {0},
    {ID_EDIT_FIND, "Find"},   {ID_EDIT_CUT, "Cut"},    {ID_EDIT_COPY, "Copy"},
    {ID_EDIT_PASTE, "Paste"}, {ID_EDIT_UNDO, "Undo"},
    {0},
    {ID_BEAUTIFY, "Beautify"},
};
// Eleven real buttons take the first eleven of the 12 images; separators take none. A button put
// in the middle shifts the image of each one after it, so the bitmap has to change with the table.
constexpr Toolbar kMainToolbar{IDR_MAINFRAME, 16, 15, 12, kMainButtons};

constexpr ToolbarButton kInPlaceButtons[] = {
    {ID_EDIT_CUT, "Cut"}, {ID_EDIT_COPY, "Copy"}, {ID_EDIT_PASTE, "Paste"}, {0},
    {ID_APP_ABOUT, "About"}, {ID_CONTEXT_HELP, "Help"},
};
constexpr Toolbar kInPlaceToolbar{IDR_DOCTYPE_SRVR_IP, 16, 15, 5, kInPlaceButtons};

// ---- The editor's context menu, built afresh on every right-button press.
using enum ContextCondition;
// The separator after Undo has the same condition as Undo, so the menu never starts with a bare
// line. Beautify Selection and Beautify All send one command under opposite conditions, so just
// one of them shows. With nothing to undo, no selection and no clipboard text, what remains is
// Select All, a separator, Beautify All and Beautify N Copy.
constexpr ContextMenuItem kEditorContextMenu[] = {
    {kCanUndo, "Undo", ID_EDIT_UNDO},
    {kCanUndo, nullptr, 0},
    {kSelection, "Cut", ID_EDIT_CUT},
    {kSelection, "Clear", ID_EDIT_CLEAR},
    {kSelection, "Copy", ID_EDIT_COPY},
    {kClipboardText, "Paste", ID_EDIT_PASTE},
    {kAlways, "Select All", ID_EDIT_SELECT_ALL},
    {kAlways, nullptr, 0},
    {kSelection, "Beautify Selection", ID_BEAUTIFY},
    {kNoSelection, "Beautify All", ID_BEAUTIFY},
    {kClipboardText, "Paste Beautified", ID_PASTE_BEAUTIFIED},
    {kAlways, "Beautify N Copy", ID_BEAUTIFY_N_COPY},
};

// ---- String table.
constexpr StringEntry kStrings[] = {
    {IDR_MAINFRAME, "Vorn Windows Application"},
    {IDR_DOCTYPE, "\nSql\nSql Document\nsqltext  (*.txt)\n.txt\nVorn.Document\nSql Document"},
    {IDP_OLE_INIT_FAILED,
     "OLE 2.0 initialization failed.  Make sure that the OLE libraries are the correct "
     "version."},
    {ID_BEAUTIFY, "Beautify the SQL statements"},
    {ID_PASTE_BEAUTIFIED, "Format the text in the clipboard and paste it"},
    {ID_BATCH_JOB, "Beatify a list of SQL  files"},
    {ID_BEAUTIFY_N_COPY, "Format the SQL and copy the text to the clipboard"},
    {ID_FORMAT_OPTIONS, "Set options for SQL formatting style"},
    {ID_SAVE_OPTIONS, "Save the formatting options"},
    {ID_FORMAT_CLIPBOARD, "Format the text in clipboard"},
    {57344, "Vorn Windows Application"},
    {57345, "For Help, press F1"},
    {57346, "Select an object on which to get Help"},
};

}  // namespace

// Returns a reference into kMenus, never a copy. Menu numbers are fixed in code, so an unknown one
// throws instead of giving an empty menu.
const Menu& GetMenu(int number) {
  for (const Menu& m : kMenus)
    if (m.number == number) return m;
  throw std::out_of_range("no menu " + std::to_string(number));
}

// Works like GetMenu; 3 is a menu number that throws here.
const AcceleratorTable& GetAccelerators(int number) {
  for (const AcceleratorTable& t : kAccelTables)
    if (t.number == number) return t;
  throw std::out_of_range("no accelerator table " + std::to_string(number));
}

const Toolbar& MainToolbar() { return kMainToolbar; }
const Toolbar& InPlaceToolbar() { return kInPlaceToolbar; }
const DialogTemplate& CommandBar() { return GetDialogTemplate(IDD_COMMAND_BAR); }
std::span<const ContextMenuItem> EditorContextMenu() { return kEditorContextMenu; }
std::span<const StringEntry> StringTable() { return kStrings; }

// Searches the table from the front. The view found ends at a terminating zero, but the empty
// result has a null data(), so callers must go by its size and not pass data() on as a C string.
std::string_view LoadString(int number) {
  auto it = std::find_if(std::begin(kStrings), std::end(kStrings),
                         [number](const StringEntry& e) { return e.number == number; });
  return it == std::end(kStrings) ? std::string_view() : std::string_view(it->text);
}

// Drops one field per round, then cuts at the next line feed. For the IDR_DOCTYPE string field 0
// is empty, because the text starts with a line feed, field 1 is "Sql" and field 4 is ".txt". The
// result points into the caller's text and lives no longer than that.
std::string_view DocStringField(std::string_view docString, int field) {
  for (int i = 0; i < field; ++i) {
    size_t lf = docString.find('\n');
    // Too few fields give an empty view, which looks the same as a field that is present but
    // empty.
    if (lf == std::string_view::npos) return {};
    docString.remove_prefix(lf + 1);
  }
  // The last field has no line feed after it; find then gives npos and substr takes the rest.
  return docString.substr(0, docString.find('\n'));
}

// Every number other than 4 gets the main toolbar's picture; there is no failure for an unknown
// bitmap.
const char* ToolbarImagePath(int bitmap) {
  return bitmap == IDR_DOCTYPE_SRVR_IP ? ":/vorn/images/toolbar_ip.png"
                                       : ":/vorn/images/toolbar.png";
}

}  // namespace vorn::res
