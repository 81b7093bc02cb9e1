/*
 * Runs the main window: it builds the menus, bars and keys, follows the active child window and
 * carries commands to their handlers. Menu items, keys and buttons call RouteCommand, which tries
 * the active view's chain of handlers and then asks for a refresh. RequestUpdate gathers such
 * requests into one later UpdateCommandUI, which sets items by what CommandState answers.
 * OnChildrenChanged chooses menu, key table and title for the active document. LoadFrame must
 * succeed before the window is used, since it creates, through OnCreate, the widgets that the
 * other methods work on.
 */
#include "app/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWhatsThis>
#include <iterator>

#include "app/child_frame.h"
#include "app/document_template.h"
#include "app/vorn_app.h"
#include "app/vorn_document.h"
#include "app/vorn_view.h"
#include "batch/batch_dialog.h"
#include "options/options_dialog.h"
#include "options/profile.h"
#include "platform/help.h"
#include "platform/key_state.h"
#include "res/qt_resources.h"

namespace vorn {

using namespace res;
using platform::CmdState;
using platform::CommandMap;

namespace {
// Panes 1 to 3 of the status bar: the lock key each follows and its text.
struct Indicator {
  int id;
  platform::LockKey key;
  const char* text;
  const char* name;  // for screen readers, which cannot read an empty pane
};
// UpdateIndicators pairs entry i with pane i + 1, pane 0 being the message, so OnCreate has to add
// the panes in this order.
constexpr Indicator kIndicators[] = {
    {ID_INDICATOR_CAPS, platform::LockKey::kCaps, "CAP", "Caps Lock"},
    {ID_INDICATOR_NUM, platform::LockKey::kNum, "NUM", "Num Lock"},
    {ID_INDICATOR_SCRL, platform::LockKey::kScroll, "SCRL", "Scroll Lock"},
};
}  // namespace

// Only fills the command map. The bars and mdi_ do not exist yet; the handlers look them up when
// they run.
CMainFrame::CMainFrame() {
  CommandMap& map = commandMap();
  map.On(IDC_OPTION, [this] { OnFormatOptions(); });
  map.On(ID_FORMAT_OPTIONS, [this] { OnFormatOptions(); });
  map.On(ID_BATCH_JOB, [this] { OnBatchJob(); });
  map.On(IDC_BATCH, [this] { OnBatchJob(); });
  map.On(ID_SAVE_OPTIONS, [this] { OnSaveOptions(); });
  map.On(ID_HELP_INDEX, [] { platform::ShowHelp(platform::HelpUrl(kHelpIndexTopic)); });
  map.On(ID_HELP_USING,
         [] { platform::ShowHelp(platform::HelpUrl(QStringLiteral("using-help"))); });
  map.On(ID_HELP, [this] {
    // Help for the current state: the editor's topic while a document is active.
    platform::ShowHelp(ActiveView() ? platform::HelpUrl(kHelpIndexTopic)
                                    : platform::HelpUrl(0));
  });
  map.On(ID_CONTEXT_HELP, [this] {
    QWhatsThis::enterWhatsThisMode();
    SetMessageText(String(57346));
  });
  map.On(ID_DEFAULT_HELP, [] { platform::ShowHelp(platform::HelpUrl(0)); });
  // The second function gives the item's state. Storing a bool in check makes it 0 or 1, which
  // UpdateCommandUI shows as a tick mark that is off or on.
  map.On(ID_VIEW_TOOLBAR, [this] { m_wndToolBar->setVisible(!m_wndToolBar->isVisible()); },
         [this](CmdState& s) { s.check = m_wndToolBar && m_wndToolBar->isVisible(); });
  map.On(ID_VIEW_STATUS_BAR,
         [this] { m_wndStatusBar->setVisible(!m_wndStatusBar->isVisible()); },
         [this](CmdState& s) { s.check = m_wndStatusBar && m_wndStatusBar->isVisible(); });
  auto hasChildren = [this](CmdState& s) { s.enabled = !mdi_->subWindowList().isEmpty(); };
  map.On(ID_WINDOW_NEW, [this] { OnWindowNew(); },
         [this](CmdState& s) { s.enabled = ActiveDocument() != nullptr; });
  map.On(ID_WINDOW_CASCADE, [this] { mdi_->cascadeSubWindows(); }, hasChildren);
  map.On(ID_WINDOW_TILE_HORZ, [this] { mdi_->tileSubWindows(); }, hasChildren);
  map.On(ID_WINDOW_ARRANGE, [this] { ArrangeIcons(); }, hasChildren);
}

void CMainFrame::OnFormatOptions() {
  COptionsDialog dialog;
  dialog.DoModal();
}

void CMainFrame::OnBatchJob() {
  CBatchDialog dialog;
  dialog.DoModal();
}

void CMainFrame::OnSaveOptions() { SaveFormatOptions(); }

// The new frame comes back hidden, so ActivateChild has to show it.
void CMainFrame::OnWindowNew() {
  CVornDoc* doc = ActiveDocument();
  if (!doc) return;
  ActivateChild(doc->docTemplate()->CreateNewFrame(doc, mdi_));
}

// OnChildrenChanged is called outright because Qt sends no activation signal for a child that is
// already active. The focus goes last, to the view inside, so that typing reaches the text.
void CMainFrame::ActivateChild(QMdiSubWindow* child) {
  child->show();
  mdi_->setActiveSubWindow(child);
  OnChildrenChanged();
  child->widget()->setFocus();
}

// The document windows go with the frame's children, after the frame's own
// members: a window activated then must not reach OnChildrenChanged.
CMainFrame::~CMainFrame() {
  // mdi_ is null when OnCreate never ran.
  if (mdi_) mdi_->disconnect(this);
}

// The resource number sets only the title; the menus and key tables have fixed numbers. On false
// the window is only partly built and must not be used.
bool CMainFrame::LoadFrame(int resource) {
  if (OnCreate() != 0) return false;
  setWindowTitle(String(resource));
  setWindowIcon(QIcon(QString::fromLatin1(kAppIconPath)));
  CommandSink sink = [this](int command) { RouteCommand(command); };
  menu2_ = BuildMenu(IDR_MAINFRAME, this, sink);
  menu3_ = BuildMenu(IDR_DOCTYPE, this, sink);
  menu5_ = BuildMenu(IDR_DOCTYPE_SRVR_EMB, this, sink);
  for (QMenu* menu : menu2_ + menu3_ + menu5_) {
    // A null entry stands for a separator on the menu bar and has no popup to connect.
    if (!menu) continue;
    connect(menu, &QMenu::aboutToShow, this, [this, menu] {
      // The recent files go in before UpdateCommandUI, so that the new entries get their state in
      // the same opening of the menu.
      FillRecentFiles(menu);
      FillWindowList(menu);
      UpdateCommandUI();
    });
  }
  accelerators_ = BuildAccelerators(IDR_MAINFRAME, this, sink);
  accelerators5_ = BuildAccelerators(IDR_DOCTYPE_SRVR_EMB, this, sink);
  ShowMenu(IDR_MAINFRAME);
  UseAccelerators(IDR_MAINFRAME);
  resize(800, 600);
  return true;
}

// Returns 0, or -1 when the toolbar or the dialog bar cannot be built. The layout fills from left
// to right, so the client area must be added before the border line and the dialog bar.
int CMainFrame::OnCreate() {
  // The MDI client area, with the dialog bar docked to its right.
  auto* client = new QWidget(this);
  auto* layout = new QHBoxLayout(client);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  mdi_ = new QMdiArea(client);
  mdi_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  mdi_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The stretch of 1 gives the client area the spare width, while the dialog bar keeps its own.
  layout->addWidget(mdi_, 1);
  setCentralWidget(client);
  // Qt sends this signal with a null window too, when no child is active any more, so the frame
  // also learns that the last one has gone.
  connect(mdi_, &QMdiArea::subWindowActivated, this, [this] { OnChildrenChanged(); });

  CommandSink sink = [this](int command) { RouteCommand(command); };
  m_wndToolBar = BuildToolbar(MainToolbar(), this, sink);
  if (!m_wndToolBar) return -1;
  m_wndToolBar->setObjectName(QString::number(AFX_IDW_TOOLBAR));
  m_wndToolBar->setWindowTitle(QStringLiteral("Toolbar"));
  addToolBar(Qt::TopToolBarArea, m_wndToolBar);

  auto* border = new QFrame(client);
  border->setFrameShape(QFrame::VLine);
  border->setFrameShadow(QFrame::Sunken);
  layout->addWidget(border);
  m_wndDlgBar = BuildDialogBar(CommandBar(), client, sink);
  if (!m_wndDlgBar) return -1;
  layout->addWidget(m_wndDlgBar);

  m_wndStatusBar = new QStatusBar(this);
  m_wndStatusBar->setObjectName(QString::number(AFX_IDW_STATUS_BAR));
  m_wndStatusBar->setAccessibleName(QStringLiteral("Status bar"));
  auto* message = new QLabel(m_wndStatusBar);
  message->setObjectName(QStringLiteral("pane0"));
  message->setText(String(57345));
  // A trailing line feed in a status text must not make the bar grow.
  message->setMaximumHeight(message->fontMetrics().height());
  message->setTextFormat(Qt::PlainText);
  message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  m_wndStatusBar->addWidget(message, 1);
  panes_.append(message);
  for (const Indicator& indicator : kIndicators) {
    auto* pane = new QLabel(Text(indicator.text), m_wndStatusBar);
    pane->setObjectName(QString::number(indicator.id));
    pane->setAlignment(Qt::AlignCenter);
    // The panes share one minimum width, the text SCRL plus 8 pixels, so they do not shrink when
    // UpdateIndicators empties them.
    pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
    m_wndStatusBar->addPermanentWidget(pane);
    panes_.append(pane);
  }
  setStatusBar(m_wndStatusBar);
  UpdateIndicators();
  // A lock key's state changes with a key; the window's activation catches a
  // change made in another program.
  qApp->installEventFilter(this);
  // Paste follows the clipboard, also when another program changes it.
  connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &CMainFrame::RequestUpdate);
  return 0;
}

// Finds the help section for a clicked widget by climbing its parents until one carries a command.
// A button with IDC_BATCH gives "batch". A null widget, one without a command, or a command not in
// the table gives the general topic.
QString CMainFrame::HelpTopicOf(QWidget* widget) const {
  // The help page's sections, by the command of the object clicked.
  static const std::pair<int, const char*> kTopics[] = {
      {ID_BEAUTIFY, "beautify"},          {ID_BEAUTIFY_N_COPY, "beautify"},
      {ID_PASTE_BEAUTIFIED, "clipboard"}, {ID_FORMAT_CLIPBOARD, "clipboard"},
      {ID_FORMAT_OPTIONS, "options"},     {IDC_OPTION, "options"},
      {ID_SAVE_OPTIONS, "options"},       {ID_BATCH_JOB, "batch"},
      {IDC_BATCH, "batch"},               {ID_FILE_NEW, "files"},
      {ID_FILE_OPEN, "files"},            {ID_FILE_SAVE, "files"},
  };
  int command = 0;
  for (QWidget* w = widget; w && w != this && !command; w = w->parentWidget()) {
    // The editor has no command number of its own, so it is recognised by its type.
    if (qobject_cast<CVornView*>(w)) return QStringLiteral("beautify");
    if (auto* tool = qobject_cast<QToolButton*>(w)) command = CommandOf(tool->defaultAction());
    // A widget without the property yields 0, and the climb goes on.
    if (!command) command = w->property(kCommandProperty).toInt();
  }
  for (auto [number, anchor] : kTopics)
    if (number == command) return Text(anchor);
  return QStringLiteral("topic-%1").arg(kHelpIndexTopic);
}

// A lock key has three states. On shows "CAP", off shows an empty pane, and unknown shows "CAP"
// greyed with a spoken name that says neither on nor off.
void CMainFrame::UpdateIndicators() {
  for (int i = 0; i < int(std::size(kIndicators)); ++i) {
    // value() gives null for an index past the end, so missing panes are skipped.
    QLabel* pane = panes_.value(i + 1);
    if (!pane) continue;
    std::optional<bool> on = platform::LockKeyState(kIndicators[i].key);
    // Where the state cannot be read, the pane shows its text greyed.
    pane->setEnabled(on.value_or(false));
    pane->setText(!on || *on ? Text(kIndicators[i].text) : QString());
    pane->setAccessibleName(Text(kIndicators[i].name) +
                            (!on ? QString() : *on ? Text(" on") : Text(" off")));
  }
}

// The filter sits on the application and so sees events of other windows too; cases that concern
// this window alone have to check for it.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::WhatsThis: {
      // Help mode: a click on one of this window's objects opens its topic.
      auto* widget = qobject_cast<QWidget*>(watched);
      if (!widget || widget->window() != this || !QWhatsThis::inWhatsThisMode()) break;
      platform::ShowHelp(platform::HelpUrl(HelpTopicOf(widget)));
      event->accept();
      // Help mode ends on the next turn of the event loop, after the click that used it has been
      // dealt with.
      QTimer::singleShot(0, this, [] { QWhatsThis::leaveWhatsThisMode(); });
      return true;
    }
    case QEvent::LeaveWhatsThisMode:
      // The idle text returns only if the help prompt is still there; a message set since then
      // stays.
      if (messageText() == String(57346)) SetMessageText(String(57345));
      break;
    case QEvent::KeyRelease:
    case QEvent::WindowActivate:
      // One key release can pass through here several times, as Qt offers it to a widget and then
      // to its parents. The flag turns the burst into a single update.
      if (!indicatorsPending_) {
        indicatorsPending_ = true;
        QTimer::singleShot(0, this, [this] {
          indicatorsPending_ = false;
          UpdateIndicators();
        });
      }
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

// Numbers other than the two document menus fall back to the main menu.
const QList<QMenu*>& CMainFrame::menuPopups(int number) const {
  return number == IDR_DOCTYPE ? menu3_ : number == IDR_DOCTYPE_SRVR_EMB ? menu5_ : menu2_;
}

// Only two numbers have a table here. Another one would switch both off, which is why
// OnChildrenChanged passes IDR_MAINFRAME for plain documents as well.
void CMainFrame::UseAccelerators(int number) {
  if (currentAccel_ == number) return;
  currentAccel_ = number;
  // Only one table holds the keys at a time; a disabled action's key is free.
  for (QAction* action : accelerators_) action->setEnabled(number == IDR_MAINFRAME);
  for (QAction* action : accelerators5_) action->setEnabled(number == IDR_DOCTYPE_SRVR_EMB);
}

void CMainFrame::ShowMenu(int number) {
  if (currentMenu_ == number) return;
  currentMenu_ = number;
  // The qualifier is needed: without it the name would find this method instead of the function in
  // res.
  res::ShowMenu(menuBar(), menuPopups(number));
}

// When no child is current, the last in the list, the newest by Qt's default order, stands in for
// it. The result is null without children or when the child holds another kind of widget.
CVornView* CMainFrame::ActiveView() const {
  QMdiSubWindow* sub = mdi_ ? mdi_->currentSubWindow() : nullptr;
  if (!sub && mdi_ && !mdi_->subWindowList().isEmpty()) sub = mdi_->subWindowList().last();
  return sub ? qobject_cast<CVornView*>(sub->widget()) : nullptr;
}

CVornDoc* CMainFrame::ActiveDocument() const {
  CVornView* view = ActiveView();
  return view ? view->document() : nullptr;
}

// The cast is there because the router takes a non-const frame, since it can also execute; here it
// is only asked for a state.
platform::CmdState CMainFrame::CommandState(int command) const {
  return CommandRouterFor(ActiveView(), const_cast<CMainFrame*>(this)).State(command);
}

// The refresh is requested whether or not a handler ran. It comes later, so a command that closes
// its own view is finished by then.
bool CMainFrame::RouteCommand(int command) {
  bool ran = CommandRouterFor(ActiveView(), this).Execute(command);
  RequestUpdate();
  return ran;
}

// Covers the popups now on the menu bar, the toolbar and the dialog bar. Hidden menus are left out
// and catch up when ShowMenu brings them in, as OnChildrenChanged requests a refresh afterwards.
// The bars must exist.
void CMainFrame::UpdateCommandUI() {
  QList<QAction*> actions;
  for (QMenu* menu : menuPopups(currentMenu_))
    if (menu) actions += menu->actions();
  actions += m_wndToolBar->actions();
  for (QAction* action : actions) {
    int command = CommandOf(action);
    // Separators have no command, and items marked "vornGrey" keep the state they were built with.
    if (!command || action->property("vornGrey").toBool()) continue;
    CmdState state = CommandState(command);
    action->setEnabled(state.enabled);
    action->setVisible(state.visible);
    // A negative check means that the item has no tick mark, so it is not made checkable.
    if (state.check >= 0) {
      action->setCheckable(true);
      action->setChecked(state.check == 1);
    }
  }
  for (QPushButton* button : m_wndDlgBar->findChildren<QPushButton*>())
    button->setEnabled(CommandState(button->property(kCommandProperty).toInt()).enabled);
}

// Many requests in one turn of the event loop, such as a text and a selection change from one
// keystroke, cost a single refresh.
void CMainFrame::RequestUpdate() {
  if (updatePending_) return;
  updatePending_ = true;
  QTimer::singleShot(0, this, [this] {
    // Cleared before the work, so that a request made during it is queued rather than lost.
    updatePending_ = false;
    UpdateCommandUI();
  });
}

// Brings menu, keys, title and connections in line with the active child. An embedded document
// gets its own menu and keys, another document the document menu with the main keys, and an empty
// client area the main ones.
void CMainFrame::OnChildrenChanged() {
  bool hasDocuments = mdi_ && !mdi_->subWindowList().isEmpty();
  CVornDoc* doc = ActiveDocument();
  bool embedded = doc && doc->IsEmbedded();
  ShowMenu(embedded ? IDR_DOCTYPE_SRVR_EMB : hasDocuments ? IDR_DOCTYPE : IDR_MAINFRAME);
  UseAccelerators(embedded ? IDR_DOCTYPE_SRVR_EMB : IDR_MAINFRAME);
  // The view's parent is the child window. If that is titled "Sql1:2", the main title ends in " -
  // Sql1:2".
  QWidget* child = doc ? ActiveView()->parentWidget() : nullptr;
  setWindowTitle(child ? String(IDR_MAINFRAME) + QStringLiteral(" - ") + child->windowTitle()
                       : String(IDR_MAINFRAME));
  if (CVornView* view = ActiveView()) {
    // This method runs at each activation. Without the unique flag each run would add another
    // connection, and one edit would call the slot many times. The flag works with member
    // functions but not with lambdas.
    connect(view, &QsciScintilla::textChanged, this, &CMainFrame::RequestUpdate,
            Qt::UniqueConnection);
    connect(view, &QsciScintilla::selectionChanged, this, &CMainFrame::RequestUpdate,
            Qt::UniqueConnection);
    connect(doc, &CVornDoc::titleChanged, this, &CMainFrame::OnChildrenChanged,
            Qt::UniqueConnection);
  }
  RequestUpdate();
}

void CMainFrame::SetMessageText(const QString& text) {
  QLabel* message = pane(0);
  if (!message) return;
  message->setText(text);
  // Paints at once, so that the text is visible even while long work keeps the event loop from
  // running.
  message->repaint();
}

QString CMainFrame::messageText() const { return pane(0) ? pane(0)->text() : QString(); }

bool CMainFrame::event(QEvent* event) {
  if (event->type() == QEvent::StatusTip) {
    // Menu prompts go to pane 0; without one the idle text comes back.
    QString tip = static_cast<QStatusTipEvent*>(event)->tip();
    SetMessageText(tip.isEmpty() ? String(57345) : tip);
    // Stops the base class from handling the tip as well, which would lay a temporary message over
    // pane 0.
    return true;
  }
  return QMainWindow::event(event);
}

// Goes in stages: ask about every document, close the children, save the settings. Nothing is
// closed until all the questions are answered.
void CMainFrame::closeEvent(QCloseEvent* event) {
  // Every modified document is asked about first; a Cancel keeps them all open.
  QList<CVornDoc*> docs;
  for (QMdiSubWindow* sub : mdi_->subWindowList())
    if (auto* view = qobject_cast<CVornView*>(sub->widget()))
      if (!docs.contains(view->document())) docs.append(view->document());
  for (CVornDoc* doc : docs)
    if (!doc->SaveModified()) {
      event->ignore();
      return;
    }
  // Closing a child asks about a modified document again, so the flags are cleared first. It
  // happens only after the last answer, so a Cancel leaves them set.
  for (CVornDoc* doc : docs) doc->SetModifiedFlag(false);  // asked already
  mdi_->closeAllSubWindows();
  if (!mdi_->subWindowList().isEmpty()) {
    event->ignore();  // a document was not let go
    return;
  }
  // Saved only here, once nothing can stop the close any more.
  if (CVornApp* app = CVornApp::instance()) app->SaveStdProfileSettings();
  QMainWindow::closeEvent(event);
}

// Replaces the recent-file entries each time a popup opens. The greyed placeholder shows which
// menu holds them and where; other menus are left as they are.
void CMainFrame::FillRecentFiles(QMenu* menu) {
  QAction* placeholder = nullptr;
  for (QAction* action : menu->actions()) {
    // This test comes first because the first recent entry has the same command number as the
    // placeholder.
    if (action->property("vornMru").toBool()) {
      menu->removeAction(action);
      action->deleteLater();
    } else if (CommandOf(action) == ID_FILE_MRU_FILE1 && action->property("vornGrey").toBool()) {
      placeholder = action;
    }
  }
  if (!placeholder) return;
  CVornApp* app = CVornApp::instance();
  QStringList files = app ? app->recentFiles() : QStringList();
  // Hidden rather than removed: the next opening needs it as the place to insert at, and it shows
  // again when the list is empty.
  placeholder->setVisible(files.isEmpty());
  for (int i = 0; i < files.size(); ++i) {
    // The first file reads "&1" and its path, with command ID_FILE_MRU_FILE1. The path is put in
    // last, so a "%1" within it is not replaced.
    QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(files[i]);
    QAction* action = MakeCommandAction(text, ID_FILE_MRU_FILE1 + i, menu,
                                        [this](int command) { RouteCommand(command); });
    action->setProperty("vornMru", true);
    menu->insertAction(placeholder, action);
  }
}

// Rebuilds the numbered window list at the end of the popup that holds the Cascade command. The
// separator carries the same mark as the entries, so the next opening removes it too.
void CMainFrame::FillWindowList(QMenu* menu) {
  bool isWindowMenu = false;
  for (QAction* action : menu->actions()) {
    if (action->property("vornWindowList").toBool()) {
      menu->removeAction(action);
      // Deletion is put off, so the action can still be read for its command just below.
      action->deleteLater();
    }
    if (CommandOf(action) == ID_WINDOW_CASCADE) isWindowMenu = true;
  }
  if (!isWindowMenu) return;
  QList<QMdiSubWindow*> windows = mdi_->subWindowList();
  if (windows.isEmpty()) return;
  QAction* separator = menu->addSeparator();
  separator->setProperty("vornWindowList", true);
  for (int i = 0; i < windows.size(); ++i) {
    QMdiSubWindow* sub = windows[i];
    auto* action = menu->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(sub->windowTitle()));
    action->setProperty("vornWindowList", true);
    action->setCheckable(true);
    action->setChecked(sub == mdi_->currentSubWindow());
    connect(action, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
  }
}

// With a client area 600 high, two minimised windows of 160 by 30 go to (0, 570) and (160, 570).
// Other windows stay where they are.
void CMainFrame::ArrangeIcons() {
  // Minimised windows line up along the bottom edge of the client area.
  int x = 0;
  for (QMdiSubWindow* sub : mdi_->subWindowList()) {
    if (!sub->isMinimized()) continue;
    QSize size = sub->size();
    sub->move(x, mdi_->viewport()->height() - size.height());
    x += size.width();
  }
}

}  // namespace vorn
