/*
 * Shows a text in a modal box, or passes it to a recorder if one is installed. One static slot
 * holds the recorder in the form that takes an icon; the text-only SetMessageRecorder converts
 * functions to and from that form.
 */
#include "platform/message_box.h"

#include <QApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <utility>

namespace vorn::platform {

namespace {
IconMessageRecorder& Recorder() {
  static IconMessageRecorder recorder;
  return recorder;
}
}  // namespace

void MessageBox(const std::string& text, MessageIcon icon) {
  if (Recorder()) {
    Recorder()(text, icon);
    return;
  }
  QMessageBox box(icon == MessageIcon::kExclamation ? QMessageBox::Warning : QMessageBox::NoIcon,
                  QString::fromLatin1(kMessageBoxCaption),
                  QString::fromUtf8(text.data(), qsizetype(text.size())), QMessageBox::Ok,
                  OwnerWindow());
  box.exec();
}

QWidget* OwnerWindow() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
  return nullptr;
}

MessageRecorder SetMessageRecorder(MessageRecorder recorder) {
  IconMessageRecorder wrapped;
  // An empty recorder must leave wrapped empty: a lambda around it would count as set, and
  // MessageBox would call the empty function, which throws, instead of showing the box.
  if (recorder)
    wrapped = [r = std::move(recorder)](const std::string& text, MessageIcon) { r(text); };
  IconMessageRecorder previous = std::exchange(Recorder(), std::move(wrapped));
  if (!previous) return {};
  // Installing this returned function again loses the icon: the recorder inside it then gets kNone
  // for every message.
  return [p = std::move(previous)](const std::string& text) { p(text, MessageIcon::kNone); };
}

IconMessageRecorder SetMessageRecorder(IconMessageRecorder recorder) {
  return std::exchange(Recorder(), std::move(recorder));
}

}  // namespace vorn::platform
