// The work of Beautify apart from the editor: the text goes through the two
// temporary files and the engine, and comes back put together with the parts
// around the selection.
#pragma once

#include <string>

namespace vorn {

enum class BeautifyFailure {
  kNone,
  kWriteInput,   // the temporary input file cannot be written: the text to
                 // format, or the new text put together
  kFormat,       // the engine returned anything but 0
  kReadResult,   // the assembled result file cannot be opened
  kTooLarge,     // the result is longer than the editor takes
};

struct BeautifyResult {
  BeautifyFailure failure = BeautifyFailure::kNone;
  bool selection = false;      // a selection was formatted
  std::string text;            // the editor's new text (on success)
  long formattedLength = 0;    // bytes of the formatted part within text
  int engineResult = 0;
};

// Formats text under formatOptions, or only [selStart, selEnd) when that is
// non-empty. For a selection the run starts at the column of selStart, with
// startIndent at that column, and "Format the selected text." goes to the
// status line. formatOptions is not changed (not even by EXEC SQL), and both
// temporary files are gone when this returns, whatever the way out.
BeautifyResult BeautifyText(const std::string& text, long selStart, long selEnd);

// The column of pos: characters since the nearest line feed before it.
long ColumnOf(const std::string& text, long pos);

}  // namespace vorn
