#include "app/child_frame.h"

#include <QCloseEvent>

#include "app/vorn_document.h"

namespace vorn {

ChildFrame::ChildFrame(CVornDoc* doc, QWidget* parent) : QMdiSubWindow(parent), doc_(doc) {
  setAttribute(Qt::WA_DeleteOnClose);
  titleConnection_ = connect(doc, &CVornDoc::titleChanged, this, &ChildFrame::OnUpdateFrameTitle);
}

// The view inside goes with the window's children, after this frame's own
// part; a title change it causes then must not reach OnUpdateFrameTitle.
ChildFrame::~ChildFrame() { disconnect(titleConnection_); }

void ChildFrame::SetWindowNumber(int number) {
  windowNumber_ = number;
  OnUpdateFrameTitle();
}

void ChildFrame::OnUpdateFrameTitle() {
  setWindowTitle(windowNumber_ ? doc_->title() + QStringLiteral(":%1").arg(windowNumber_)
                               : doc_->title());
  // The editor is named after its window, as a screen reader announces it.
  if (widget()) widget()->setAccessibleName(windowTitle());
}

void ChildFrame::closeEvent(QCloseEvent* event) {
  // Only the document's last window asks.
  if (!doc_->closing() && doc_->views().size() <= 1 && !doc_->SaveModified()) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

}  // namespace vorn
