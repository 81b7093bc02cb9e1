// Dialogs built from their templates: layout in dialog units, tab order,
// accessible names, radio groups, and the integer fields' reading.
#include <QAccessible>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "res/dialog_templates.h"

using namespace vorn;
using platform::ControlKind;

// Builds the dialogs' controls on plain widgets from the resource templates and checks the result
// against those same templates or against fixed tables. BuildDialogControls() creates the children
// and returns the dialog units, which turn template coordinates into pixels; DialogItem() then
// finds a child by its id. The remaining tests cover lookup by point, where overlapping controls
// make the order matter, and the parsing of integer fields, which needs no dialog.
class DialogTest : public QObject {
  Q_OBJECT

 private slots:
  void layoutFollowsTheTemplate_data();
  void layoutFollowsTheTemplate();
  void namesOfControls();
  void radioGroupsRunToTheNextGroup();
  void childAtPointIsTheFirstInTemplateOrder();
  void readsIntegersAsTheFieldsDo();
};

void DialogTest::layoutFollowsTheTemplate_data() {
  QTest::addColumn<int>("number");
  QTest::newRow("about") << res::IDD_ABOUTBOX;
  QTest::newRow("options") << res::IDD_OPTIONS;
  QTest::newRow("batch") << res::IDD_BATCH;
}

void DialogTest::layoutFollowsTheTemplate() {
  QFETCH(int, number);
  const platform::DialogTemplate& t = res::GetDialogTemplate(number);
  QWidget dialog;
  platform::DialogUnits units = platform::BuildDialogControls(&dialog, t);
  // The units come from the dialog font, not from fixed pixels.
  QFontMetrics metrics(platform::DialogFont(t));
  // One font height is the vertical base, so a dialog grows with its font.
  QCOMPARE(units.baseY, metrics.height());
  QVERIFY(units.baseX > 0 && units.baseX < metrics.height());
  QCOMPARE(dialog.size(), QSize(units.X(t.cx), units.Y(t.cy)));
  QCOMPARE(dialog.windowTitle(), QString::fromLatin1(t.caption));

  // Every control where its template puts it, and Tab visits them in template order.
  QList<QWidget*> children = dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  // Must hold before the loop: it pairs child i with template control i, relying on findChildren()
  // giving the children in the order they were created.
  QCOMPARE(children.size(), qsizetype(t.controls.size()));
  QList<QWidget*> focusable;
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const platform::TemplateControl& c = t.controls[i];
    QWidget* w = children[qsizetype(i)];
    QCOMPARE(w->geometry(), units.Rect(c.x, c.y, c.cx, c.cy));
    // Controls with kStaticId are left out of the lookup by id; their position was still checked
    // above.
    if (c.id != platform::kStaticId) QCOMPARE(platform::DialogItem(&dialog, c.id), w);
    if (w->focusPolicy() & Qt::TabFocus) focusable << w;
    // Tab focus must match the template's style exactly, in both directions, except that an
    // owner-drawn button takes none even with kTabStop.
    QCOMPARE(bool(w->focusPolicy() & Qt::TabFocus),
             bool(c.style & platform::kTabStop) && c.kind != ControlKind::kOwnerDrawButton);
  }
  // Compares neighbours only, so n focusable controls give n - 1 checks; the step from the last
  // back to the first is not tested.
  for (qsizetype i = 0; i + 1 < focusable.size(); ++i) {
    QWidget* next = focusable[i]->nextInFocusChain();
    // Tab passes over a list's viewport and the controls that take no focus.
    while (next->parentWidget() != &dialog || !(next->focusPolicy() & Qt::TabFocus))
      next = next->nextInFocusChain();
    QCOMPARE(next, focusable[i + 1]);
  }
}

void DialogTest::namesOfControls() {
  QWidget dialog;
  platform::BuildDialogControls(&dialog, res::GetDialogTemplate(res::IDD_OPTIONS));
  const std::pair<int, const char*> kNames[] = {
      {res::IDC_WRAP_LENGTH, "Wrap length"}, {res::IDC_INTERVAL, "Interval"},
      {res::IDC_START_INDENT, "Indentation"}, {res::IDC_ALIGN_LEFT, "Left"},
      {res::IDC_MULTI_ITEM, "Multi Item in a line"}, {res::IDC_OK_SAVE, "OK/Save"},
      {res::IDC_TEXT_SWATCH, "Text"}, {res::IDC_OPTIONS_LOGO, "Vorn logo"},
  };
  for (auto [id, name] : kNames)
    QCOMPARE(platform::DialogItem(&dialog, id)->accessibleName(), QString::fromLatin1(name));
  // Covers the controls missing from the table above: a control added to the template without a
  // name fails here.
  for (QWidget* w : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
  // The label beside an edit is its buddy.
  bool found = false;
  // The label's text ends in a blank, while the accessible name expected for the edit, "Interval",
  // has none.
  for (QLabel* label : dialog.findChildren<QLabel*>())
    if (label->text() == QStringLiteral("Interval ")) {
      found = true;
      QCOMPARE(label->buddy(), platform::DialogItem(&dialog, res::IDC_INTERVAL));
    }
  // Without this the loop could match no label and the buddy check would silently be skipped.
  QVERIFY(found);

  QWidget batch;
  platform::BuildDialogControls(&batch, res::GetDialogTemplate(res::IDD_BATCH));
  QCOMPARE(platform::DialogItem(&batch, res::IDC_JOB_LIST_PATH)->accessibleName(),
           QStringLiteral("Batch List"));
  QCOMPARE(platform::DialogItem(&batch, res::IDC_BATCH_LIST)->accessibleName(),
           QStringLiteral("Files to be formatted"));
}

void DialogTest::radioGroupsRunToTheNextGroup() {
  QWidget dialog;
  platform::BuildDialogControls(&dialog, res::GetDialogTemplate(res::IDD_OPTIONS));
  // Members stand in template order, which need not be numeric: in the second group 1010 has index
  // 0, 1008 index 1 and 1009 index 2.
  const std::pair<int, std::array<int, 3>> kGroups[] = {
      {res::IDC_ALIGN_LEFT, {1002, 1003, 1004}},
      {res::IDC_ANDOR_BEGINNING, {1010, 1008, 1009}},
      {res::IDC_CASE_UPPER, {1012, 1013, 1014}},  // the check boxes after it do not count
  };
  for (const auto& [first, members] : kGroups) {
    QButtonGroup* group = platform::RadioGroup(&dialog, first);
    QVERIFY(group);
    // Shows that a group ends where it should; the loop below would not notice a fourth button.
    QCOMPARE(group->buttons().size(), 3);
    for (int i = 0; i < 3; ++i) {
      QWidget* button = platform::DialogItem(&dialog, members[i]);
      QCOMPARE(group->id(qobject_cast<QAbstractButton*>(button)), i);
      // A screen reader says "radio button", not "check box".
      QCOMPARE(QAccessible::queryAccessibleInterface(button)->role(), QAccessible::RadioButton);
    }
  }
  // Checking one button of a group leaves the other groups alone.
  auto radio = [&](int id) { return qobject_cast<QRadioButton*>(platform::DialogItem(&dialog, id)); };
  // 1003 and 1004 share a group and 1014 is in another. Checking 1014 between the two means that
  // 1004 must clear 1003 and yet leave 1014 alone. Radio buttons with one parent exclude each
  // other by default in Qt, so this holds only with separate button groups.
  radio(1003)->setChecked(true);
  radio(1014)->setChecked(true);
  radio(1004)->setChecked(true);
  QVERIFY(!radio(1003)->isChecked());
  QVERIFY(radio(1014)->isChecked());
}

void DialogTest::childAtPointIsTheFirstInTemplateOrder() {
  QWidget dialog;
  platform::DialogUnits u =
      platform::BuildDialogControls(&dialog, res::GetDialogTemplate(res::IDD_OPTIONS));
  // "Left" lies inside the group box "Alignment", which comes later.
  QWidget* left = platform::DialogItem(&dialog, res::IDC_ALIGN_LEFT);
  // The point lies in both the button and the group box, so the earlier one in the template must
  // win.
  QCOMPARE(platform::ChildWindowFromPoint(&dialog, left->geometry().center()), left);
  QWidget* text = platform::DialogItem(&dialog, res::IDC_TEXT_SWATCH);
  // Qt's own childAt() passes over hidden widgets, so it could not stand in for this lookup.
  text->hide();  // hidden children count
  QCOMPARE(platform::ChildWindowFromPoint(&dialog, text->geometry().center()), text);
  // A point inside the dialog but on no control gives null, not the dialog itself.
  QCOMPARE(platform::ChildWindowFromPoint(&dialog, QPoint(u.X(297), u.Y(2))), nullptr);
}

void DialogTest::readsIntegersAsTheFieldsDo() {
  // value counts only where ok is true; the refused rows carry 0 as a filler.
  struct Case {
    const char* text;
    bool isUnsigned;
    bool ok;
    int32_t value;
  };
  // Blanks and tabs around the number are skipped, but anything else after the digits refuses the
  // whole text, as in "5x" or "1 2". Zero is accepted only without a sign: " 0 " passes, "-0" and
  // "+00" do not. Numbers out of range are not refused but clamped, so 99999999999 reads as
  // 2147483647. The lowest value is written as a subtraction because 2147483648 does not fit in an
  // int.
  const Case kCases[] = {
      {"12", false, true, 12},        {" \t-4\t ", false, true, -4},
      {"+7", false, true, 7},         {"0", true, true, 0},
      {"-1", true, false, 0},         {"", false, false, 0},
      {"   ", false, false, 0},       {"-", false, false, 0},
      {"abc", false, false, 0},       {"5x", false, false, 0},
      {"1 2", false, false, 0},       {"0x10", false, false, 0},
      {" 0 ", false, true, 0},        {"-0", false, false, 0},
      {"+0", true, false, 0},         {"+00", false, false, 0},
      {"99999999999", false, true, 2147483647},
      {"-99999999999", false, true, -2147483647 - 1},
  };
  for (const Case& c : kCases) {
    int32_t value = 0;
    bool ok = platform::ParseDialogInteger(QString::fromLatin1(c.text), c.isUnsigned, value);
    // Passing the text as the message names the failing case, as all of them run within one test.
    QVERIFY2(ok == c.ok, c.text);
    if (ok) QVERIFY2(value == c.value, c.text);
  }
}

QTEST_MAIN(DialogTest)
#include "dialog_test.moc"
