#include "platform/message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <utility>

namespace vorn::platform {

namespace {
MessageRecorder& Recorder() {
  static MessageRecorder recorder;
  return recorder;
}
}  // namespace

void MessageBox(const std::string& text) {
  if (Recorder()) {
    Recorder()(text);
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, QString::fromLatin1(kMessageBoxCaption),
                  QString::fromLatin1(text.data(), qsizetype(text.size())), QMessageBox::Ok,
                  QApplication::activeWindow());
  box.exec();
}

MessageRecorder SetMessageRecorder(MessageRecorder recorder) {
  return std::exchange(Recorder(), std::move(recorder));
}

}  // namespace vorn::platform
