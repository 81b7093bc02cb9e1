#include "batch/batch_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <atomic>
#include <thread>

#include "engine/engine.h"

namespace vorn {

namespace {

// Escape and the window's close button ask to stop, as Cancel does; the
// dialog stays up until the file being formatted is done.
class BatchProgressDialog : public QProgressDialog {
 public:
  using QProgressDialog::QProgressDialog;
  void reject() override { emit canceled(); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    emit canceled();
  }
};

QString FileName(const std::string& path) {
  return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

}  // namespace

BatchReport RunBatchWithProgress(const std::vector<std::string>& entries, QWidget* parent) {
  BatchProgressDialog progress(parent);
  progress.setWindowTitle(QStringLiteral("batch format"));
  progress.setWindowModality(Qt::WindowModal);
  progress.setAutoClose(false);
  progress.setAutoReset(false);
  const int labelWidth = progress.fontMetrics().averageCharWidth() * 60;
  progress.setMinimumWidth(labelWidth);
  progress.setLabelText(QStringLiteral("Formatting..."));
  auto* cancelButton = new QPushButton(QStringLiteral("Cancel"), &progress);
  progress.setCancelButton(cancelButton);
  QObject::disconnect(&progress, &QProgressDialog::canceled, &progress, &QProgressDialog::cancel);

  std::atomic<bool> stop{false};
  QString current;
  QObject::connect(&progress, &QProgressDialog::canceled, &progress, [&] {
    if (stop.exchange(true)) return;
    cancelButton->setEnabled(false);
    progress.setLabelText(QStringLiteral("Stopping after %1").arg(current));
  });
  // Shown at once: while it is up, the windows under it take no input.
  progress.show();

  // The options of the press; the engine's messages go to this thread's
  // status line as they come.
  FormatRequest request;
  request.options = formatOptions;
  StatusSink status = SetStatusSink(nullptr);
  SetStatusSink(status);
  if (status)
    request.onStatus = [&progress, status](const StatusMessage& message) {
      QMetaObject::invokeMethod(
          &progress, [status, text = message.text] { status(text.c_str()); },
          Qt::QueuedConnection);
    };

  BatchReport report;
  QEventLoop loop;
  std::thread worker([&] {
    report = RunBatch(request, entries, [&](int number, int total, const std::string& path) {
      if (stop) return false;
      QMetaObject::invokeMethod(
          &progress,
          [&, number, total, name = FileName(path)] {
            // The dialog grows with its label: a long path is cut in the middle.
            current = progress.fontMetrics().elidedText(name, Qt::ElideMiddle, labelWidth);
            progress.setMaximum(total);
            progress.setValue(number - 1);
            if (!stop)
              progress.setLabelText(
                  QStringLiteral("Formatting %1\n(%2 of %3)").arg(current).arg(number).arg(total));
          },
          Qt::QueuedConnection);
      return true;
    });
    // Posted after every update above, so those run first.
    QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
  });
  loop.exec();
  worker.join();
  return report;
}

}  // namespace vorn
