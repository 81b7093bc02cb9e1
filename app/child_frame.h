// The plain MDI child window of a document: asks to save a modified document
// before its last window closes. Titled with the document's title, followed by
// ":n" while the document has more than one window.
#pragma once

#include <QMdiSubWindow>

namespace vorn {

class CVornDoc;

class ChildFrame : public QMdiSubWindow {
  Q_OBJECT

 public:
  ChildFrame(CVornDoc* doc, QWidget* parent = nullptr);
  ~ChildFrame() override;
  CVornDoc* document() const { return doc_; }
  void SetWindowNumber(int number);
  void OnUpdateFrameTitle();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  CVornDoc* doc_;
  int windowNumber_ = 0;
  QMetaObject::Connection titleConnection_;
};

}  // namespace vorn
