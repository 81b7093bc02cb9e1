// Job lists (".lis"): the paths of a batch, one a line when written, white-
// space separated words when read. A path that holds white space is written
// in double quotes, and a word that opens with a double quote runs to the
// next one, so such a path reads back as one entry; a list without double
// quotes reads as it always did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorn {

// The entries of a job list's text, in the order written. A word holding a
// NUL byte names no file and is left out, as are empty words ("").
std::vector<std::string> ParseJobList(std::string_view text);

// Reads the job list at path into entries (emptied first). False when the
// file does not exist, is not a regular file or cannot be read whole;
// nothing is created.
bool ReadJobList(const std::string& path, std::vector<std::string>& entries);

// The text of a job list for entries: from the last entry to the first, each
// non-empty entry on a line of its own ended by CR LF. An entry that cannot
// be read back as itself (it holds a double quote and needs quoting, or
// opens with one) is not written but put into left when that is given.
std::string JobListText(const std::vector<std::string>& entries,
                        std::vector<std::string>* left = nullptr);

// Entries are the same when they are equal ignoring the case of ASCII letters.
bool SameEntry(std::string_view a, std::string_view b);
// Appends path unless an entry the same as it is there; true when appended.
bool AddEntry(std::vector<std::string>& entries, const std::string& path);

// Remove takes at most this many selected entries at a time.
inline constexpr size_t kMaxRemovedAtOnce = 256;
// The indices Remove deletes, in the order it deletes them: of the selected
// indices (ascending) the lowest kMaxRemovedAtOnce, highest first, so that
// the lower ones stay valid.
std::vector<int> RemovalOrder(const std::vector<int>& selectedAscending);

}  // namespace vorn
