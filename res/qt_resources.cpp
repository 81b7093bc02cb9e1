/*
 * Turns the resource tables into Qt objects: menus, accelerators, a toolbar and a dialog bar.
 * Whatever the user triggers ends in the caller's CommandSink with a command number, and the same
 * number is stored on the action or button under kCommandProperty. Each builder leaves its objects
 * to Qt's parent ownership, so they go when the given parent goes. VornInitResources registers the
 * compiled-in resources and has to run before anything is read from them.
 */
#include "res/qt_resources.h"

#include <QAbstractButton>
#include <QAction>
#include <QFontMetrics>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QPushButton>
#include <QToolBar>

namespace vorn::res {

// Gives 0 for a null action and for one without the property, so 0 can serve as "no command".
int CommandOf(const QAction* action) {
  return action ? action->property(kCommandProperty).toInt() : 0;
}

QString Text(const char* latin1) { return QString::fromLatin1(latin1); }

// The length is passed along because a string_view need not end in a NUL.
QString String(int number) {
  std::string_view s = LoadString(number);
  return QString::fromLatin1(s.data(), qsizetype(s.size()));
}

QKeySequence KeySequence(const char* keys) {
  // Qt spells Insert and Delete "Ins" and "Del".
  QString text = Text(keys);
  // "Ctrl+Insert" becomes "Ctrl+Ins"; fromString would not recognise the long spelling.
  text.replace(QLatin1String("Insert"), QLatin1String("Ins"));
  text.replace(QLatin1String("Delete"), QLatin1String("Del"));
  return QKeySequence::fromString(text, QKeySequence::PortableText);
}

QAction* MakeCommandAction(const QString& text, int command, QObject* parent,
                           const CommandSink& sink) {
  auto* action = new QAction(text, parent);
  action->setProperty(kCommandProperty, command);
  action->setStatusTip(String(command));
  // The key labels after a tab are labels only; the keys are the accelerators'.
  action->setShortcutVisibleInContextMenu(false);
  // The lambda keeps its own copy of sink, so the caller's may go out of scope. With parent as the
  // context object, the connection ends when parent is destroyed.
  QObject::connect(action, &QAction::triggered, parent, [sink, command] { sink(command); });
  return action;
}

// The list matches the table entry for entry: a popup without text becomes a null pointer, which
// ShowMenu turns into a separator. Callers must expect nulls when they walk the list.
QList<QMenu*> BuildMenu(int number, QWidget* parent, const CommandSink& sink) {
  QList<QMenu*> popups;
  for (const MenuPopup& popup : GetMenu(number).popups) {
    if (!popup.text) {
      popups.append(nullptr);
      continue;
    }
    auto* menu = new QMenu(Text(popup.text), parent);
    for (const MenuItem& item : popup.items) {
      if (!item.text) {
        menu->addSeparator();
        continue;
      }
      QAction* action = MakeCommandAction(Text(item.text), item.command, menu, sink);
      // The property records that the table itself greys the item, which the enabled state alone
      // cannot tell once other code changes it.
      if (item.grey) {
        action->setEnabled(false);
        action->setProperty("vornGrey", true);
      }
      menu->addAction(action);
    }
    popups.append(menu);
  }
  return popups;
}

void ShowMenu(QMenuBar* bar, const QList<QMenu*>& popups) {
  bar->clear();  // removes the actions; the menus stay with their owner
  for (QMenu* menu : popups) {
    if (menu)
      bar->addMenu(menu);
    else
      bar->addSeparator();
  }
}

// These actions appear in no menu; adding them to owner is what makes their shortcuts work. They
// are separate from the menu's actions, so disabling a menu item does not by itself disable its
// key.
QList<QAction*> BuildAccelerators(int number, QWidget* owner, const CommandSink& sink) {
  QList<QAction*> actions;
  for (const Accelerator& accel : GetAccelerators(number).entries) {
    auto* action = new QAction(owner);
    action->setProperty(kCommandProperty, accel.command);
    action->setProperty("vornAccelerator", Text(accel.keys));
    action->setShortcut(KeySequence(accel.keys));
    // The keys work wherever the owner's window is not shadowed by a modal
    // dialog, also before the window manager made the window active.
    action->setShortcutContext(Qt::ApplicationShortcut);
    int command = accel.command;
    QObject::connect(action, &QAction::triggered, owner, [sink, command] { sink(command); });
    owner->addAction(action);
    actions.append(action);
  }
  return actions;
}

QToolBar* BuildToolbar(const Toolbar& table, QWidget* parent, const CommandSink& sink) {
  auto* bar = new QToolBar(parent);
  bar->setMovable(false);
  bar->setFloatable(false);
  bar->setContextMenuPolicy(Qt::PreventContextMenu);
  bar->setIconSize(QSize(table.imageWidth, table.imageHeight));
  bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  QImage strip(QString::fromLatin1(ToolbarImagePath(table.bitmap)));
  // Counts pictures, not table entries, since separators have none in the strip. For button,
  // separator, button with 16-pixel images, the second button takes image 1, cut out at x = 16.
  int image = 0;
  for (const ToolbarButton& button : table.buttons) {
    if (button.command == 0) {
      bar->addSeparator();
      continue;
    }
    QAction* action = MakeCommandAction(Text(button.name), button.command, bar, sink);
    // No prompts in the status bar while the pointer passes over a button;
    // its name is its tool tip and what a screen reader says.
    action->setStatusTip(QString());
    action->setToolTip(Text(button.name));
    QImage picture = strip.copy(image * table.imageWidth, 0, table.imageWidth, table.imageHeight);
    action->setIcon(QIcon(QPixmap::fromImage(picture)));
    action->setProperty("vornImage", image);
    ++image;
    bar->addAction(action);
    // The tool button exists only after addAction, so its name can't be set earlier.
    if (QWidget* widget = bar->widgetForAction(action)) widget->setAccessibleName(Text(button.name));
  }
  // The button that shows the buttons a narrow window cuts off.
  if (auto* more = bar->findChild<QAbstractButton*>(QStringLiteral("qt_toolbar_ext_button")))
    more->setAccessibleName(QStringLiteral("More buttons"));
  return bar;
}

QWidget* BuildDialogBar(const DialogTemplate& dialog, QWidget* parent, const CommandSink& sink) {
  auto* bar = new QWidget(parent);
  bar->setObjectName(QString::number(dialog.number));
  bar->setAccessibleName(QStringLiteral("Command bar"));
  bar->setFont(platform::DialogFont(dialog));
  // Measured from the font just set, so setFont has to come first.
  platform::DialogUnits units = platform::DialogUnitsOf(bar->font());
  // A width of 32 units with a base of 6 pixels gives 48, plus 1 for the border. The buttons below
  // are shifted right by the same pixel.
  bar->setFixedWidth(units.X(dialog.cx) + 1);  // the border on its left
  // Half the template's height is enough, so the bar does not force a tall window.
  bar->setMinimumHeight(units.Y(dialog.cy) / 2);
  for (const platform::TemplateControl& control : dialog.controls) {
    auto* button = new QPushButton(Text(control.text), bar);
    button->setObjectName(QString::number(control.id));
    button->setAccessibleName(Text(control.text));
    button->setProperty(kCommandProperty, control.id);
    button->setGeometry(units.Rect(control.x, control.y, control.cx, control.cy).translated(1, 0));
    // A click leaves the keyboard focus where it was, for instance in an editor.
    button->setFocusPolicy(Qt::NoFocus);
    int id = control.id;
    QObject::connect(button, &QPushButton::clicked, bar, [sink, id] { sink(id); });
  }
  return bar;
}

}  // namespace vorn::res

// Outside any namespace, as Q_INIT_RESOURCE requires.
static void InitVornResources() { Q_INIT_RESOURCE(vorn_res); }
// The static's initialiser runs on the first call only, so repeated calls do no harm. The comma
// expression is there to give the void call a value to store.
void VornInitResources() {
  static bool done = (InitVornResources(), true);
  (void)done;
}
