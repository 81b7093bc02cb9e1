#include "cli/version.h"
namespace vorn {
// The version the About box names.
const char* VornVersion() { return "1.1.0"; }
}
