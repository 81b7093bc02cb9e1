#include "app/child_frame.h"

#include <QCloseEvent>

#include "app/vorn_doc.h"

namespace vorn {

ChildFrame::ChildFrame(CVornDoc* doc, QWidget* parent) : QMdiSubWindow(parent), doc_(doc) {
  setAttribute(Qt::WA_DeleteOnClose);
  doc->setParent(this);  // the document goes with its one window
}

void ChildFrame::closeEvent(QCloseEvent* event) {
  if (!doc_->SaveModified()) {
    event->ignore();
    return;
  }
  QMdiSubWindow::closeEvent(event);
}

}  // namespace vorn
