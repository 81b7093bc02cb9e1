// A running application for one test: its own temporary directory, profile
// and registration record, message boxes recorded instead of shown.
#pragma once

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/vorn_app.h"
#include "app/vorn_document.h"
#include "app/vorn_view.h"
#include "engine/engine.h"
#include "platform/message_box.h"

namespace vorn::test {

class AppFixture {
 public:
  explicit AppFixture(const QStringList& args = {}) {
    tmp_ = root_.path() + "/tmp";
    QDir().mkpath(tmp_);
    qputenv("TMPDIR", tmp_.toLocal8Bit());
    qputenv("VORN_PROFILE", (root_.path() + "/vorn.ini").toLocal8Bit());
    qputenv("VORN_REGISTRY", (root_.path() + "/server.ini").toLocal8Bit());
    formatOptions = FormatOptions();
    platform::SetMessageRecorder([this](const std::string& text) {
      messages.push_back(text);
      statusAtMessage.push_back(frame() ? frame()->messageText().toStdString() : std::string());
    });
    app_ = std::make_unique<CVornApp>();
    started = app_->InitInstance(args);
    // Start-up loaded the empty profile (its fallback for "Interval" is 5); the
    // layouts expected in the tests are those of the engine's defaults.
    formatOptions = FormatOptions();
  }
  ~AppFixture() {
    // Nothing asks to save at the end of a test.
    if (frame())
      for (auto* sub : frame()->mdiArea()->subWindowList())
        if (auto* view = qobject_cast<CVornView*>(sub->widget())) view->document()->SetModifiedFlag(false);
    app_.reset();
    platform::SetMessageRecorder(nullptr);
    qunsetenv("TMPDIR");
  }

  CVornApp& app() { return *app_; }
  CMainFrame* frame() const { return app_ ? app_->mainFrame() : nullptr; }
  CVornView* view() const { return frame() ? frame()->ActiveView() : nullptr; }
  QString root() const { return root_.path(); }
  QString tmpDir() const { return tmp_; }
  // Files left in the temporary directory.
  QStringList tempFiles() const {
    return QDir(tmp_).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }
  // Makes the main window active so that its keys work.
  bool activate() {
    frame()->activateWindow();
    return QTest::qWaitForWindowActive(frame());
  }

  bool started = false;
  std::vector<std::string> messages;
  std::vector<std::string> statusAtMessage;

 private:
  QTemporaryDir root_;
  QString tmp_;
  std::unique_ptr<CVornApp> app_;
};

// Writes bytes into the file at path, emptying it first; false when it cannot be written.
inline bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Bytes that QCOMPARE can print.
inline QByteArray B(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }

// Text as the editor holds it: line feeds become CR LF.
inline std::string Crlf(std::string text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace vorn::test
