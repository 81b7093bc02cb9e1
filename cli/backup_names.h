// Backup names of the files that -i formats. The backup rule looks at the
// whole path, so it is applied to one spelling of it: the absolute path with
// the folder's links resolved. query, ./query and /dir/query then get one
// name.
#pragma once

#include <string>
#include <vector>

namespace vorn::cli {

// The backup name of the file at path (the file that -i formats, its own
// link resolved). A one-character name whose backup would be the bare name
// "~" (a in a folder a.b) is followed by ".~" instead, as a name without a
// point is.
std::string RunBackupName(const std::string& path);

// The one spelling of path that the backup rule sees.
std::string AbsoluteFileName(const std::string& path);

// For the files of one in-place run, in the run's order: empty, or why the
// file is not formatted. Two files whose backups share one name (a.sql and
// a.sqc both back up to a.sq~) would lose one previous text: the later one
// is refused; so is a file whose backup name is another file of the run
// (the backup of name. is name~), which would be overwritten.
std::vector<std::string> SharedBackupProblems(const std::vector<std::string>& paths);

}  // namespace vorn::cli
