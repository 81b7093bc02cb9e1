#include "cli/version.h"
namespace vorn {
const char* VornVersion() { return "0.1.0"; }
}
