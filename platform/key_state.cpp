/*
 * Asks the X server, through the XKB extension, whether a lock key's indicator is lit; without X11
 * the answer is empty.
 */
#include "platform/key_state.h"

#include <QGuiApplication>

#ifdef VORN_HAVE_X11
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#endif

namespace vorn::platform {

std::optional<bool> LockKeyState(LockKey key) {
#ifdef VORN_HAVE_X11
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 ? x11->display() : nullptr;
  if (!display) return std::nullopt;
  // Indexed by LockKey, so the order must match the enum.
  static const char* const kNames[] = {"Caps Lock", "Num Lock", "Scroll Lock"};
  // True looks the atom up without creating it, so a name the server does not know gives None.
  Atom name = XInternAtom(display, kNames[int(key)], True);
  if (name == None) return std::nullopt;
  Bool on = False;
  if (!XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr)) return std::nullopt;
  return on != False;
#else
  (void)key;
  return std::nullopt;
#endif
}

}  // namespace vorn::platform
