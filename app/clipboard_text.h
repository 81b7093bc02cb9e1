// The work of the clipboard commands apart from the clipboard: a text goes
// through the two temporary files and the engine, as Beautify's does.
#pragma once

#include <string>

namespace vorn {

// Formats text under formatOptions into formatted. Returns 0, or the
// engine's result when it is not 0, or -1 when a temporary file could not
// be made, written whole or read back; formatted is empty then. Both
// temporary files are gone when this returns.
int FormatClipboardText(const std::string& text, std::string& formatted);

}  // namespace vorn
