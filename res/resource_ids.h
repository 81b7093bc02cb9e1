// Command, control and resource numbers shared by menus, accelerators,
// toolbars, the frames and the view.
#pragma once

namespace vorn::res {

// Resource groups.
inline constexpr int IDR_MAINFRAME = 2;
// Menu 3 uses this number but no accelerator table does, so GetAccelerators throws for it.
inline constexpr int IDR_DOCTYPE = 3;
// Picks menu 4, accelerator table 4 and, through ToolbarImagePath, the in-place toolbar picture.
// The menu and accelerator tables spell the number as a literal 4, so a change here has to be made
// there too.
inline constexpr int IDR_DOCTYPE_SRVR_IP = 4;
inline constexpr int IDR_DOCTYPE_SRVR_EMB = 5;

// The application's own commands.
inline constexpr int ID_BEAUTIFY = 32771;
// The string row under the same number supplies the action's prompt, so two commands cannot share
// a number without sharing the prompt.
inline constexpr int ID_PASTE_BEAUTIFIED = 32772;
inline constexpr int ID_BATCH_JOB = 32773;
inline constexpr int ID_BEAUTIFY_N_COPY = 32778;
inline constexpr int ID_FORMAT_OPTIONS = 32780;
inline constexpr int ID_SAVE_OPTIONS = 32781;
inline constexpr int ID_FORMAT_CLIPBOARD = 32789;

// Dialog bar and its buttons.
inline constexpr int IDD_COMMAND_BAR = 110;
inline constexpr int IDC_OPTION = 1002;
// Reaches the frame as a command, like ID_BATCH_JOB, and opens the same dialog, so it must not
// coincide with a command number.
inline constexpr int IDC_BATCH = 1015;

// Strings.
inline constexpr int IDP_OLE_INIT_FAILED = 100;

// Framework commands.
inline constexpr int ID_FILE_NEW = 57600;
inline constexpr int ID_FILE_OPEN = 57601;
inline constexpr int ID_FILE_CLOSE = 57602;
inline constexpr int ID_FILE_SAVE = 57603;
inline constexpr int ID_FILE_SAVE_AS = 57604;
inline constexpr int ID_FILE_PRINT_SETUP = 57606;
inline constexpr int ID_FILE_PRINT = 57607;
inline constexpr int ID_FILE_PRINT_PREVIEW = 57609;
// Has Ctrl+S in accelerator table 5, where table 2 gives that key to ID_FILE_SAVE.
inline constexpr int ID_FILE_UPDATE = 57610;
inline constexpr int ID_FILE_SAVE_COPY_AS = 57611;
inline constexpr int ID_FILE_SEND_MAIL = 57612;
inline constexpr int ID_FILE_MRU_FILE1 = 57616;
inline constexpr int ID_EDIT_CLEAR = 57632;
inline constexpr int ID_EDIT_COPY = 57634;
inline constexpr int ID_EDIT_CUT = 57635;
inline constexpr int ID_EDIT_FIND = 57636;
inline constexpr int ID_EDIT_PASTE = 57637;
inline constexpr int ID_EDIT_REPLACE = 57641;
inline constexpr int ID_EDIT_SELECT_ALL = 57642;
inline constexpr int ID_EDIT_UNDO = 57643;
inline constexpr int ID_WINDOW_NEW = 57648;
inline constexpr int ID_WINDOW_ARRANGE = 57649;
inline constexpr int ID_WINDOW_CASCADE = 57650;
inline constexpr int ID_WINDOW_TILE_HORZ = 57651;
inline constexpr int ID_APP_ABOUT = 57664;
inline constexpr int ID_APP_EXIT = 57665;
inline constexpr int ID_HELP_INDEX = 57666;
inline constexpr int ID_HELP_USING = 57668;
inline constexpr int ID_CONTEXT_HELP = 57669;
inline constexpr int ID_HELP = 57670;
inline constexpr int ID_DEFAULT_HELP = 57671;
inline constexpr int ID_NEXT_PANE = 57680;
inline constexpr int ID_PREV_PANE = 57681;
inline constexpr int ID_INDICATOR_CAPS = 59137;
inline constexpr int ID_INDICATOR_NUM = 59138;
inline constexpr int ID_INDICATOR_SCRL = 59139;
// Equals AFX_IDW_TOOLBAR, and the next one equals AFX_IDW_STATUS_BAR: as in MFC, the command that
// shows or hides a bar is the bar's window number.
inline constexpr int ID_VIEW_TOOLBAR = 59392;
inline constexpr int ID_VIEW_STATUS_BAR = 59393;

// Window numbers of the frame's bars.
inline constexpr int AFX_IDW_TOOLBAR = 59392;
inline constexpr int AFX_IDW_STATUS_BAR = 59393;
inline constexpr int AFX_IDW_RESIZE_BAR = 59395;

// Help topic of Help Index.
inline constexpr int kHelpIndexTopic = 111;

}  // namespace vorn::res
