#include "platform/dialog_template.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRect>
#include <climits>
#include <vector>

#include "platform/bitmap_button.h"

namespace vorn::platform {

namespace {

QString Latin1(const char* text) { return QString::fromLatin1(text ? text : ""); }

// The name a reader says: the text without mnemonic marks and outer blanks.
QString SpokenName(const char* text) {
  QString name = Latin1(text);
  for (qsizetype i = 0; i < name.size(); ++i)
    if (name[i] == QLatin1Char('&')) name.remove(i, 1);  // "&&" keeps one
  return name.trimmed();
}

// The label that names an edit or a list box: beside it on its left, else
// the nearest one above it.
const TemplateControl* LabelFor(const DialogTemplate& t, const TemplateControl& c) {
  const TemplateControl* best = nullptr;
  int bestGap = INT_MAX;
  for (const TemplateControl& l : t.controls) {
    if (l.kind != ControlKind::kLabel || SpokenName(l.text).isEmpty()) continue;
    bool sameLine = l.y < c.y + c.cy && l.y + l.cy > c.y;
    int gap = c.x - (l.x + l.cx);
    if (sameLine && gap >= -2 && gap < bestGap) {
      best = &l;
      bestGap = gap;
    }
  }
  if (best) return best;
  for (const TemplateControl& l : t.controls) {
    if (l.kind != ControlKind::kLabel || SpokenName(l.text).isEmpty()) continue;
    bool overColumn = l.x < c.x + c.cx && l.x + l.cx > c.x;
    int gap = c.y - (l.y + l.cy);
    if (overColumn && gap >= -2 && gap < bestGap) {
      best = &l;
      bestGap = gap;
    }
  }
  return best;
}

QWidget* MakeControl(QWidget* dialog, const TemplateControl& c) {
  QString text = Latin1(c.text);
  switch (c.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton: {
      auto* button = new QPushButton(text, dialog);
      button->setDefault(c.kind == ControlKind::kDefPushButton);
      return button;
    }
    case ControlKind::kOwnerDrawButton: {
      auto* button = new OwnerDrawButton(dialog);
      button->setText(text);  // names its bitmaps
      return button;
    }
    case ControlKind::kRadioButton: {
      // Exclusive through its group's QButtonGroup, which takes over from the
      // automatic exclusivity; left on, it keeps the button a radio button to
      // a screen reader (off, it is announced as a check box).
      return new QRadioButton(text, dialog);
    }
    case ControlKind::kCheckBox:
      return new QCheckBox(text, dialog);
    case ControlKind::kEdit: {
      auto* edit = new QLineEdit(dialog);
      edit->setText(text);
      edit->setReadOnly(c.style & kReadOnly);
      return edit;
    }
    case ControlKind::kListBox: {
      auto* list = new QListWidget(dialog);
      list->setSelectionMode((c.style & kExtendedSel) ? QAbstractItemView::ExtendedSelection
                                                      : QAbstractItemView::SingleSelection);
      list->setHorizontalScrollBarPolicy((c.style & kHScroll) ? Qt::ScrollBarAsNeeded
                                                               : Qt::ScrollBarAlwaysOff);
      list->setVerticalScrollBarPolicy((c.style & kVScroll) ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
      return list;
    }
    case ControlKind::kGroupBox: {
      auto* box = new QGroupBox(text, dialog);
      // A group box only frames: clicks reach what lies under it.
      box->setAttribute(Qt::WA_TransparentForMouseEvents);
      return box;
    }
    case ControlKind::kLabel: {
      auto* label = new QLabel(text, dialog);
      label->setTextFormat(Qt::PlainText);
      Qt::Alignment horizontal = (c.style & kAlignRight)    ? Qt::AlignRight
                                 : (c.style & kAlignCenter) ? Qt::AlignHCenter
                                                            : Qt::AlignLeft;
      label->setAlignment(horizontal | ((c.style & kSunken) ? Qt::AlignVCenter : Qt::AlignTop));
      if (c.style & kSunken) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      // A label does not take clicks: they reach the dialog.
      return label;
    }
  }
  return nullptr;
}

bool TakesFocus(ControlKind kind) {
  return kind != ControlKind::kLabel && kind != ControlKind::kGroupBox &&
         kind != ControlKind::kOwnerDrawButton;
}

}  // namespace

QRect DialogUnits::Rect(int x, int y, int cx, int cy) const {
  return QRect(X(x), Y(y), X(cx), Y(cy));
}

QFont DialogFont(const DialogTemplate& dialog) {
  // The faces templates name are those of another desktop; every dialog and
  // the dialog bar take this desktop's own sans-serif UI font.
  QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  font.setStyleHint(QFont::SansSerif);
  font.setPointSize(dialog.pointSize);
  return font;
}

DialogUnits DialogUnitsOf(const QFont& font) {
  QFontMetrics metrics(font);
  int letters = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogUnits{(letters / 26 + 1) / 2, metrics.height()};
}

DialogUnits BuildDialogControls(QWidget* dialog, const DialogTemplate& t) {
  QFont font = DialogFont(t);
  dialog->setFont(font);
  DialogUnits units = DialogUnitsOf(font);
  if (t.caption) dialog->setWindowTitle(Latin1(t.caption));
  dialog->setFixedSize(units.X(t.cx), units.Y(t.cy));

  std::vector<QWidget*> widgets;
  QButtonGroup* radios = nullptr;
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const TemplateControl& c = t.controls[i];
    QWidget* w = MakeControl(dialog, c);
    widgets.push_back(w);
    if (c.id != kStaticId) w->setObjectName(QString::number(c.id));
    w->setGeometry(units.Rect(c.x, c.y, c.cx, c.cy));
    w->setEnabled(!(c.style & kDisabled));
    if (!TakesFocus(c.kind))
      w->setFocusPolicy(Qt::NoFocus);
    else
      w->setFocusPolicy((c.style & kTabStop) ? Qt::StrongFocus : Qt::ClickFocus);
    w->setAccessibleName(c.name ? Latin1(c.name) : SpokenName(c.text));

    if (c.style & kGroup) radios = nullptr;
    if (c.kind == ControlKind::kRadioButton) {
      if (!radios) {
        radios = new QButtonGroup(dialog);
        radios->setObjectName(QStringLiteral("group%1").arg(c.id));
        radios->setExclusive(true);
      }
      radios->addButton(static_cast<QAbstractButton*>(w), int(radios->buttons().size()));
    }
  }
  // Names from the labels beside edits and lists.
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const TemplateControl& c = t.controls[i];
    if (c.kind != ControlKind::kEdit && c.kind != ControlKind::kListBox) continue;
    if (const TemplateControl* label = LabelFor(t, c)) {
      widgets[i]->setAccessibleName(SpokenName(label->text));
      static_cast<QLabel*>(widgets[size_t(label - t.controls.data())])->setBuddy(widgets[i]);
    }
  }
  // Tab order is template order.
  QWidget* previous = nullptr;
  for (QWidget* w : widgets) {
    if (w->focusPolicy() == Qt::NoFocus) continue;
    if (previous) QWidget::setTabOrder(previous, w);
    previous = w;
  }
  return units;
}

QWidget* DialogItem(const QWidget* dialog, int id) {
  return dialog->findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QButtonGroup* RadioGroup(const QWidget* dialog, int firstId) {
  return dialog->findChild<QButtonGroup*>(QStringLiteral("group%1").arg(firstId),
                                          Qt::FindDirectChildrenOnly);
}

QWidget* ChildWindowFromPoint(const QWidget* parent, const QPoint& pos) {
  // Children are in template order, the first created on top.
  for (QObject* o : parent->children())
    if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->geometry().contains(pos))
      return w;
  return nullptr;
}

}  // namespace vorn::platform
