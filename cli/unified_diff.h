// What formatting would change in a file, as a unified diff (computed by
// dtl) that `patch -p0` applies.
#pragma once

#include <string>

namespace vorn::cli {

// The diff from before to after with three lines of context, headed
// "--- name" and "+++ name"; empty when the texts are equal. A last line
// without a line break is marked "\ No newline at end of file".
std::string UnifiedDiff(const std::string& name, const std::string& before, const std::string& after);

}  // namespace vorn::cli
