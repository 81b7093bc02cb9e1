// CMainFrame: the main window. MDI client area, toolbar along the top, the
// dialog bar along the right edge, the status bar along the bottom, and the
// menus 2 (no document) and 3 (a document open) with accelerator table 2;
// while an embedded object's window is active, menu 5 with accelerator table 5.
#pragma once

#include <QList>
#include <QMainWindow>

#include "platform/command.h"

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QToolBar;
class QStatusBar;

namespace vorn {

class CVornDoc;
class CVornView;

class CMainFrame : public QMainWindow, public platform::CommandTarget {
  Q_OBJECT

 public:
  CMainFrame();
  ~CMainFrame() override;

  // Builds the frame from resource 2: bars, menus, accelerators, title and
  // icon. False when the bars could not be made.
  bool LoadFrame(int resource);

  QMdiArea* mdiArea() const { return mdi_; }
  CVornView* ActiveView() const;
  CVornDoc* ActiveDocument() const;

  // Routes a command: active view, its document, this frame, the application.
  bool RouteCommand(int command);
  platform::CmdState CommandState(int command) const;
  // Runs the update rules of every menu item and toolbar button.
  void UpdateCommandUI();

  // The menu shown now: 2, 3 or 5, and the accelerator table that serves: 2 or 5.
  int currentMenu() const { return currentMenu_; }
  int currentAccelerators() const { return currentAccel_; }
  const QList<QMenu*>& menuPopups(int number) const;
  QList<QAction*> accelerators(int number = 2) const {
    return number == 5 ? accelerators5_ : accelerators_;
  }

  // New Window: one more window on the active document.
  void OnWindowNew();
  // Shows a new document window as the active one, its view with the focus.
  void ActivateChild(QMdiSubWindow* child);

  // Pane 0 of the status bar, repainted at once.
  void SetMessageText(const QString& text);
  QString messageText() const;
  QLabel* pane(int index) const { return panes_.value(index); }
  // Panes 1 to 3: "CAP", "NUM", "SCRL" while the lock is on, empty while off.
  void UpdateIndicators();
  // The help page's anchor for an object clicked in help mode (Shift+F1).
  QString HelpTopicOf(QWidget* widget) const;

  QToolBar* m_wndToolBar = nullptr;
  QStatusBar* m_wndStatusBar = nullptr;
  QWidget* m_wndDlgBar = nullptr;

  // Option / Format Options, Batch / Batch job, Save Options.
  void OnFormatOptions();
  void OnBatchJob();
  void OnSaveOptions();

  // Follows the document windows: menu, title, command states.
  void OnChildrenChanged();

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int OnCreate();
  void ShowMenu(int number);
  void UseAccelerators(int number);
  void FillRecentFiles(QMenu* menu);
  void FillWindowList(QMenu* menu);
  void ArrangeIcons();
  void RequestUpdate();

  QMdiArea* mdi_ = nullptr;
  QList<QMenu*> menu2_, menu3_, menu5_;
  QList<QAction*> accelerators_, accelerators5_;
  int currentAccel_ = 0;
  QList<QLabel*> panes_;
  int currentMenu_ = 0;
  bool updatePending_ = false;
  bool indicatorsPending_ = false;
};

}  // namespace vorn
