#include "cli/version.h"
namespace vorn {
const char* VornVersion() { return "1.1.0";  // the version the About box names }
}
