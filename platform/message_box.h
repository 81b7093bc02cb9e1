// Message boxes with one OK button, captioned with the application's name.
// Tests replace the box by a recorder.
#pragma once

#include <functional>
#include <string>

namespace vorn::platform {

inline constexpr const char* kMessageBoxCaption = "Vorn Windows Application";

// Shows text in a modal box with one OK button.
void MessageBox(const std::string& text);

// Replaces the box: every later MessageBox calls the recorder instead.
// Returns the previous one; an empty function restores the real box.
using MessageRecorder = std::function<void(const std::string& text)>;
MessageRecorder SetMessageRecorder(MessageRecorder recorder);

}  // namespace vorn::platform
