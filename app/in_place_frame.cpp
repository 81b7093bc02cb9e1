/*
 * Shows a view inside another program's window and lends that window a toolbar, menus and keys
 * whose commands come back here. OnCreate makes the keys and the grip, OnCreateControlBars the
 * toolbar, and BuildSharedMenu the merged menu bar. Their callbacks meet in RouteCommand, which
 * reads view_ at the moment of the command, so SetView may come after them.
 */
#include "app/in_place_frame.h"

#include <QDragEnterEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSizeGrip>
#include <QToolBar>
#include <QVBoxLayout>
#include <QWhatsThis>

#include "app/vorn_app.h"
#include "app/vorn_document.h"
#include "app/vorn_view.h"
#include "platform/help.h"
#include "res/qt_resources.h"

namespace vorn {

using namespace res;

CInPlaceFrame::CInPlaceFrame(QWidget* parent) : QWidget(parent) {
  // The framework's help commands; Help Index is the framework's own index here.
  commandMap().On(ID_HELP_INDEX, [] { platform::ShowHelp(platform::HelpUrl(0)); });
  commandMap().On(ID_HELP_USING,
                  [] { platform::ShowHelp(platform::HelpUrl(QStringLiteral("using-help"))); });
  commandMap().On(ID_HELP, [] { platform::ShowHelp(platform::HelpUrl(0)); });
  commandMap().On(ID_CONTEXT_HELP, [] { QWhatsThis::enterWhatsThisMode(); });
  commandMap().On(ID_DEFAULT_HELP, [] { platform::ShowHelp(platform::HelpUrl(0)); });
}

int CInPlaceFrame::OnCreate() {
  // Accelerator table 4, for keys pressed while the object is active in place.
  accelerators_ = BuildAccelerators(IDR_DOCTYPE_SRVR_IP, this,
                                    [this](int command) { RouteCommand(command); });
  // The keys count only while the focus is in this frame or its children, so the container keeps
  // its own keys elsewhere.
  for (QAction* action : accelerators_) action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  m_wndResizeBar = new QSizeGrip(this);
  m_wndResizeBar->setObjectName(QString::number(AFX_IDW_RESIZE_BAR));
  m_wndResizeBar->show();
  setAcceptDrops(true);
  return 0;
}

bool CInPlaceFrame::OnCreateControlBars(QMainWindow* containerFrame, QWidget*) {
  if (!containerFrame) return false;
  m_wndToolBar = BuildToolbar(InPlaceToolbar(), containerFrame,
                              [this](int command) { RouteCommand(command); });
  m_wndToolBar->setObjectName(QString::number(AFX_IDW_TOOLBAR));
  containerFrame->addToolBar(Qt::TopToolBarArea, m_wndToolBar);
  m_wndToolBar->show();
  return true;
}

void CInPlaceFrame::BuildSharedMenu(QMenuBar* containerBar, const QList<QMenu*>& fileGroup,
                                    const QList<QMenu*>& containerGroup,
                                    const QList<QMenu*>& windowGroup) {
  // The popups are built once and used again when the menu bar is merged anew.
  if (serverMenus_.isEmpty())
    serverMenus_ = BuildMenu(IDR_DOCTYPE_SRVR_IP, this,
                             [this](int command) { RouteCommand(command); });
  // Menu 4 is Edit, a bar separator, a bar separator, Help: the container's
  // groups go in before Edit and at the two separators.
  QList<QMenu*> merged = fileGroup;
  QList<const QList<QMenu*>*> groups = {&containerGroup, &windowGroup};
  for (QMenu* menu : serverMenus_) {
    if (menu) {
      merged.append(menu);
    } else if (!groups.isEmpty()) {
      // A null entry marks a separator and takes the next group. With File, View and Window from
      // the container the bar reads File, Edit, View, Window, Help.
      merged += *groups.takeFirst();
    }
  }
  // The bar does not own its popups: clearing it leaves them alive to be added again.
  containerBar->clear();
  for (QMenu* menu : merged) containerBar->addMenu(menu);
}

// Call this once, as a widget takes a single top-level layout. Adding the view also makes it a
// child of this frame.
void CInPlaceFrame::SetView(CVornView* view) {
  view_ = view;
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(view);
}

bool CInPlaceFrame::RouteCommand(int command) {
  return CommandRouterFor(view_, this).Execute(command);
}

// Drops are claimed and refused, so that they do not reach the container.
void CInPlaceFrame::dragEnterEvent(QDragEnterEvent* event) { event->accept(); }
// The rectangle tells Qt that the refusal holds for the whole frame, so it need not ask again at
// each move.
void CInPlaceFrame::dragMoveEvent(QDragMoveEvent* event) {
  event->setDropAction(Qt::IgnoreAction);
  event->ignore(rect());
}
// The ignore action tells the source that nothing was taken, so a move does not delete its data.
void CInPlaceFrame::dropEvent(QDropEvent* event) {
  event->setDropAction(Qt::IgnoreAction);
  event->accept();
}

}  // namespace vorn
