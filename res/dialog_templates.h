// The dialog templates, one table per dialog: 100 the about box, 102 the
// options dialog, 110 the dialog bar, 125 the batch dialog.
// platform/dialog_template.h describes the format and builds dialogs of them.
#pragma once

#include "platform/dialog_template.h"

namespace vorn::res {

using platform::DialogTemplate;

inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_OPTIONS = 102;
inline constexpr int IDD_BATCH = 125;

// Controls of template 100.
inline constexpr int IDC_ABOUT_LOGO = 1024;

// Shown when a logo button finds no picture.
inline constexpr const char* kFailLoadBitmaps = "fail load bitmaps";

// Controls of template 102.
inline constexpr int IDC_DEFAULT = 1000;
inline constexpr int IDC_OK_SAVE = 1001;
inline constexpr int IDC_ALIGN_LEFT = 1002;
inline constexpr int IDC_ALIGN_CENTER = 1003;
inline constexpr int IDC_ALIGN_RIGHT = 1004;
inline constexpr int IDC_WRAP_LENGTH = 1005;
inline constexpr int IDC_INTERVAL = 1007;
inline constexpr int IDC_ANDOR_END = 1008;
inline constexpr int IDC_ANDOR_ANYWHERE = 1009;
inline constexpr int IDC_ANDOR_BEGINNING = 1010;
inline constexpr int IDC_START_INDENT = 1011;
inline constexpr int IDC_CASE_UPPER = 1012;
inline constexpr int IDC_CASE_NO_CHANGE = 1013;
inline constexpr int IDC_CASE_LOWER = 1014;
inline constexpr int IDC_NEWLINE_ON_SELECT = 1015;
inline constexpr int IDC_NEWLINE_AFTER_SELECT = 1016;
inline constexpr int IDC_MATCH_PAREN = 1017;
inline constexpr int IDC_MULTI_ITEM = 1021;
inline constexpr int IDC_OPTIONS_LOGO = 1022;
inline constexpr int IDC_BACKGROUND_SWATCH = 1025;
inline constexpr int IDC_TEXT_SWATCH = 1026;

// Controls of template 125.
inline constexpr int IDC_ADD_FILE = 1019;
inline constexpr int IDC_BATCH_LIST = 1026;
inline constexpr int IDC_REMOVE = 1027;
inline constexpr int IDC_SAVE_LIST = 1028;
inline constexpr int IDC_LOAD_LIST = 1029;
inline constexpr int IDC_JOB_LIST_PATH = 1030;

// The template with this number (100, 102, 110, 125); throws std::out_of_range.
const DialogTemplate& GetDialogTemplate(int number);

}  // namespace vorn::res
