// Turns the resource tables into Qt objects: menus, accelerator actions,
// toolbars and the dialog bar. Every action carries its command number, and
// every trigger goes to one command sink.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

#include "res/resources.h"

class QAction;
class QMenu;
class QMenuBar;
class QObject;
class QToolBar;
class QWidget;

namespace vorn::res {

using CommandSink = std::function<void(int command)>;

inline constexpr const char* kCommandProperty = "vornCommand";
// The command number an action carries, or 0.
int CommandOf(const QAction* action);

QString Text(const char* latin1);
QString String(int number);  // LoadString as QString
QKeySequence KeySequence(const char* keys);  // "Ctrl+Insert", "Shift+Delete" ...

// An action for one command: text, prompt (string of the same number), trigger to sink.
QAction* MakeCommandAction(const QString& text, int command, QObject* parent,
                           const CommandSink& sink);

// The popups of a menu; a bar separator is a null entry.
QList<QMenu*> BuildMenu(int number, QWidget* parent, const CommandSink& sink);
// Puts the popups on the bar in place of what it held.
void ShowMenu(QMenuBar* bar, const QList<QMenu*>& popups);

// One action per table entry, with its key and no text, added to owner.
QList<QAction*> BuildAccelerators(int number, QWidget* owner, const CommandSink& sink);

// A fixed toolbar (not movable, not floating; each button's name is its tool
// tip and accessible name) with the images
// of the table's bitmap.
QToolBar* BuildToolbar(const Toolbar& table, QWidget* parent, const CommandSink& sink);

// The dialog bar: a child of parent holding the template's push buttons at
// their dialog-unit positions; a press sends the button's number to sink.
QWidget* BuildDialogBar(const DialogTemplate& dialog, QWidget* parent, const CommandSink& sink);

}  // namespace vorn::res

// Registers the images compiled into the library (a static library's
// resources are not registered by themselves).
void VornInitResources();
