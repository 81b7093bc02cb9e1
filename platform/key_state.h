// The lock keys' states, for the status bar's indicator panes.
#pragma once

#include <optional>

namespace vorn::platform {

enum class LockKey { kCaps, kNum, kScroll };

// On or off; nothing when the state cannot be read here. Only the X11 display
// server tells it (its keyboard indicators); other platforms, such as the
// offscreen one, do not.
std::optional<bool> LockKeyState(LockKey key);

}  // namespace vorn::platform
