// Message boxes with one OK button, captioned with the application's name.
// Tests replace the box by a recorder.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class QWidget;

namespace vorn::platform {

inline constexpr const char* kMessageBoxCaption = "Vorn Windows Application";

enum class MessageIcon { kNone, kExclamation };

// Shows text (UTF-8, as file names and the editor's text come) in a modal box
// with one OK button, over OwnerWindow().
void MessageBox(const std::string& text, MessageIcon icon = MessageIcon::kNone);

// The window that owns a box or a dialog opened with no parent: the active
// modal dialog, else the active window, else the application's visible main
// window (a desktop without a window manager may have no active window).
QWidget* OwnerWindow();

// Replaces the box: every later MessageBox calls the recorder instead.
// Returns the previous one; an empty function restores the real box.
using MessageRecorder = std::function<void(const std::string& text)>;
MessageRecorder SetMessageRecorder(MessageRecorder recorder);
// The same with the icon.
using IconMessageRecorder = std::function<void(const std::string& text, MessageIcon icon)>;
IconMessageRecorder SetMessageRecorder(IconMessageRecorder recorder);
// Restores the real box.
inline void SetMessageRecorder(std::nullptr_t) { SetMessageRecorder(IconMessageRecorder()); }

}  // namespace vorn::platform
