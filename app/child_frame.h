// The plain MDI child window of a document: asks to save a modified document
// before it closes.
#pragma once

#include <QMdiSubWindow>

namespace vorn {

class CVornDoc;

class ChildFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  ChildFrame(CVornDoc* doc, QWidget* parent = nullptr);
  CVornDoc* document() const { return doc_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CVornDoc* doc_;
};

}  // namespace vorn
