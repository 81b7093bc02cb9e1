// CInPlaceFrame: the frame that would host the view inside a container's
// window. It carries the in-place toolbar (put into the container's frame),
// the resize grip and a drop target that accepts nothing.
#pragma once

#include <QList>
#include <QWidget>

#include "platform/command.h"

class QAction;
class QMainWindow;
class QMenu;
class QMenuBar;
class QSizeGrip;
class QToolBar;

namespace vorn {

class CVornView;

class CInPlaceFrame : public QWidget, public platform::CommandTarget {
  Q_OBJECT

 public:
  explicit CInPlaceFrame(QWidget* parent = nullptr);

  // Takes accelerator table 4, creates the resize grip (window number 59395)
  // and registers the drop target; -1 when the grip cannot be made, else 0.
  int OnCreate();
  // Puts the in-place toolbar along the top of the container's frame, owned
  // by this frame so that its commands come here.
  bool OnCreateControlBars(QMainWindow* containerFrame, QWidget* docFrame);

  // The shared menu on the container's menu bar: the container's File group,
  // then the server's Edit popup of menu 4, the container's own group, its
  // Window group, and the server's Help popup. The server's items come here.
  void BuildSharedMenu(QMenuBar* containerBar, const QList<QMenu*>& fileGroup,
                       const QList<QMenu*>& containerGroup, const QList<QMenu*>& windowGroup);

  void SetView(CVornView* view);
  CVornView* view() const { return view_; }
  QToolBar* toolBar() const { return m_wndToolBar; }
  QSizeGrip* resizeBar() const { return m_wndResizeBar; }
  QList<QAction*> accelerators() const { return accelerators_; }

  // The commands of the toolbar and keys go to the view, its document, this
  // frame and the application, first handler wins.
  bool RouteCommand(int command);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  QToolBar* m_wndToolBar = nullptr;
  QSizeGrip* m_wndResizeBar = nullptr;
  CVornView* view_ = nullptr;
  QList<QAction*> accelerators_;
  QList<QMenu*> serverMenus_;
};

}  // namespace vorn
