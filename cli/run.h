// vorn-format's whole run: the arguments, the options of each input, the
// formatting (in parallel, one engine per thread), and the output, messages
// and exit status in the order of the inputs.
#pragma once

namespace vorn::cli {

// Exit status: 0 done, 1 --check found changes, 2 an error.
int RunVornFormat(int argc, char** argv);

}  // namespace vorn::cli
