// Messages are one line each: a token's text in a warning may hold line
// breaks, and a file name any byte but NUL.
#pragma once

#include <string>

namespace vorn::cli {

// text with each control character written as an escape: \n, \r, \t, and
// \xHH for the rest (DEL included). Other bytes, UTF-8 among them, stay.
std::string EscapeControls(const std::string& text);

}  // namespace vorn::cli
