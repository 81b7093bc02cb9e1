// The options dialog and the about box: validation and write-back, Default,
// OK/Save, the colour swatches, the logo, and the commands that open them.
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <optional>

#include "app/about_dialog.h"
#include "app_fixture.h"
#include "options/options_dialog.h"
#include "options/profile.h"
#include "platform/bitmap_button.h"
#include "platform/color_chooser.h"
#include "res/dialog_templates.h"
#include "res/qt_resources.h"

using namespace vorn;
using namespace vorn::res;
using vorn::test::AppFixture;

namespace {

// Every message box with its icon: "text" or "text (!)".
struct Messages {
  QStringList shown;
  Messages() {
    // The recorder captures this, so the object has to stay at its address for as long as message
    // boxes may be recorded through it.
    platform::SetMessageRecorder(
        platform::IconMessageRecorder([this](const std::string& text, platform::MessageIcon icon) {
          shown << QString::fromStdString(text) +
                       (icon == platform::MessageIcon::kExclamation ? " (!)" : "");
        }));
  }
};

// The cast gives null when the id is missing or names another kind of widget. Callers use the
// result at once, so the id must belong to a line edit.
QLineEdit* Edit(QWidget* dialog, int id) { return qobject_cast<QLineEdit*>(platform::DialogItem(dialog, id)); }
QAbstractButton* Button(QWidget* dialog, int id) {
  return qobject_cast<QAbstractButton*>(platform::DialogItem(dialog, id));
}
// Sends a press and a release through Qt's event handling, as a user would. Ids 1 and 2 are the
// buttons that end a dialog with Accepted and Rejected.
void Click(QWidget* dialog, int id) { QTest::mouseClick(Button(dialog, id), Qt::LeftButton); }

// Runs trigger, which opens a modal dialog, and hands that dialog to inspect,
// which must close it. Returns false when no dialog opened.
bool WithModal(const std::function<void()>& trigger, const std::function<void(QDialog*)>& inspect) {
  bool seen = false;
  // Must be queued before trigger runs: a modal dialog blocks inside trigger in its own event
  // loop, and that loop is what fires this timer. Set afterwards, it would come only once the
  // dialog had closed.
  QTimer::singleShot(0, [&] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      seen = true;
      inspect(dialog);
    }
  });
  // Returns only after inspect has closed the dialog, so whatever inspect stored in the caller's
  // variables is ready by then.
  trigger();
  return seen;
}

// Colours offered to the chooser, and the answer it gives.
QList<QColor> offered;
// An empty optional stands for a cancelled chooser.
std::optional<QColor> answer;
// Logs the starting colour on every call, cancelled ones included, so the length of offered also
// counts how often the chooser was opened.
std::optional<QColor> Choose(const QColor& initial) {
  offered << initial;
  return answer;
}

}  // namespace

// QtTest runs the private slots in turn, and a slot ending in _data supplies the rows for the test
// of the same name. Each test makes its own AppFixture before it touches the global formatOptions,
// and several rely on finding the default values there.
class OptionsTest : public QObject {
  Q_OBJECT

 private slots:
  void validationAndWriteBack_data();
  void validationAndWriteBack();
  void valuesOutsideTheRadioAndFlagRanges();
  void defaultThenCancelKeepsTheDefaults();
  void okSaveStoresAllTenKeysAndBeautifyFollows();
  void editsSelectTheirWholeTextOnFocus();
  void swatchesRememberTheChosenColour();
  void openedByBothMenusAndTheDialogBar();
  void aboutBoxFromEveryMenuBar();
  void placedOverTheMainWindow();
  void withoutTheLogoPictureOneMessage_data();
  void withoutTheLogoPictureOneMessage();
};

void OptionsTest::validationAndWriteBack_data() {
  // Texts typed into Wrap length, Interval and Indentation (null: as shown);
  // the message of OK (empty: accepted), the field that then has the focus,
  // and the values written back when accepted.
  QTest::addColumn<int>("storedWrap");
  // A null string and an empty one differ in these three columns: null leaves the field alone,
  // while "" would clear it.
  QTest::addColumn<QString>("wrap");
  QTest::addColumn<QString>("interval");
  QTest::addColumn<QString>("indent");
  QTest::addColumn<QString>("message");
  // Read only for rejected rows; accepted rows carry 0 here. In the same way the list of written
  // values is empty when the row is rejected.
  QTest::addColumn<int>("focus");
  QTest::addColumn<QList<int>>("written");  // wrap, interval, indent

  // Default-constructed, so isNull() is true, which a QString made from "" would not give.
  const QString as;  // leave the field as shown
  QTest::newRow("abc in Interval") << 80 << as << "abc" << as << "Please enter an integer."
                                   << IDC_INTERVAL << QList<int>{};
  QTest::newRow("-5 in Interval") << 80 << as << "-5" << as
                                  << "Please enter an integer between -4 and 256. (!)"
                                  << IDC_INTERVAL << QList<int>{};
  QTest::newRow("257 in Interval") << 80 << as << "257" << as
                                   << "Please enter an integer between -4 and 256. (!)"
                                   << IDC_INTERVAL << QList<int>{};
  // Both ends of the range belong to it: -4 and 256 are accepted, while -5 and 257 above are
  // refused.
  QTest::newRow("-4 in Interval") << 80 << as << "-4" << as << "" << 0 << QList<int>{80, -4, 0};
  QTest::newRow("256 in Interval") << 80 << as << "256" << as << "" << 0 << QList<int>{80, 256, 0};
  // Blanks and tabs around a number are ignored and a plus sign is allowed, so "\t+3" is written
  // back as 3.
  QTest::newRow("blanks and tabs") << 80 << " \t70 " << "\t+3" << "2\t" << "" << 0
                                   << QList<int>{70, 3, 2};
  QTest::newRow("-1 in Wrap length") << 80 << "-1" << as << as << "Please enter a positive integer."
                                     << IDC_WRAP_LENGTH << QList<int>{};
  // A field with nothing but blanks is refused, not read as 0.
  QTest::newRow("blank Wrap length") << 80 << "  " << as << as << "Please enter a positive integer."
                                     << IDC_WRAP_LENGTH << QList<int>{};
  QTest::newRow("25601 in Indentation") << 80 << as << as << "25601"
                                        << "Please enter an integer between 0 and 25600. (!)"
                                        << IDC_START_INDENT << QList<int>{};
  // Zero is accepted for the wrap length, although the message for a bad one asks for a positive
  // integer. Interval is untouched and keeps its default of 4.
  QTest::newRow("0 in Indentation") << 80 << "0" << as << "0" << "" << 0 << QList<int>{0, 4, 0};
  QTest::newRow("25600 in Indentation") << 80 << "25600" << as << "25600" << "" << 0
                                        << QList<int>{25600, 4, 25600};
  // With two bad fields only one message appears, and it is the one for Indentation, so that field
  // is checked ahead of Interval.
  QTest::newRow("Indentation and Interval invalid")
      << 80 << as << "abc" << "25601" << "Please enter an integer between 0 and 25600. (!)"
      << IDC_START_INDENT << QList<int>{};
  // The user types nothing here. The stored 30000 is shown unchanged and is refused only when OK
  // validates the field.
  QTest::newRow("stored wrap length above 25600")
      << 30000 << as << as << as << "Please enter an integer between 0 and 25600. (!)"
      << IDC_WRAP_LENGTH << QList<int>{};
}

void OptionsTest::validationAndWriteBack() {
  QFETCH(int, storedWrap);
  QFETCH(QString, wrap);
  QFETCH(QString, interval);
  QFETCH(QString, indent);
  QFETCH(QString, message);
  QFETCH(int, focus);
  QFETCH(QList<int>, written);
  AppFixture fx;
  Messages messages;
  // Set before the dialog is built, so that the dialog shows it. The snapshot on the next line
  // therefore includes the stored wrap length too.
  formatOptions.wrapLength = storedWrap;
  const FormatOptions before = formatOptions;

  COptionsDialog dialog;
  dialog.show();
  QCOMPARE(Edit(&dialog, IDC_WRAP_LENGTH)->text(), QString::number(storedWrap));  // as stored
  const std::pair<int, QString> typed[] = {
      {IDC_WRAP_LENGTH, wrap}, {IDC_INTERVAL, interval}, {IDC_START_INDENT, indent}};
  // Fields with a null text keep what the dialog put there, which OK then validates like typed
  // text.
  for (const auto& [id, text] : typed)
    if (!text.isNull()) Edit(&dialog, id)->setText(text);
  Click(&dialog, 1);

  if (message.isEmpty()) {
    QVERIFY(messages.shown.isEmpty());
    // The result alone would not show that the dialog went away, so visibility is checked as well.
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(formatOptions.wrapLength, written[0]);
    QCOMPARE(formatOptions.interval, written[1]);
    QCOMPARE(formatOptions.startIndent, written[2]);
  } else {
    QCOMPARE(messages.shown, QStringList{message});  // once
    QVERIFY(dialog.isVisible());
    QCOMPARE(formatOptions, before);  // nothing written back
    QLineEdit* field = Edit(&dialog, focus);
    // focusWidget() reports the dialog's own focus child even while its window is not active, so
    // no activation is needed here.
    QCOMPARE(dialog.focusWidget(), field);
    QCOMPARE(field->selectedText(), field->text());
    // The comparison above would also hold for two empty strings; this makes sure something really
    // is selected.
    QVERIFY(field->hasSelectedText());
  }
  QVERIFY(!QFile::exists(QString::fromStdString(DefaultProfilePath())));  // OK stores nothing
}

void OptionsTest::valuesOutsideTheRadioAndFlagRanges() {
  AppFixture fx;
  // None of these values except 2 for andOrPosition and 1 for newLineOnSelect matches a control's
  // state, so the dialog must cope with each of the others.
  formatOptions.alignment = 7;
  formatOptions.keywordCase = -1;
  formatOptions.andOrPosition = 2;
  formatOptions.multiItem = 2;
  formatOptions.matchParenthesis = -3;
  formatOptions.newLineOnSelect = 1;
  COptionsDialog dialog;
  dialog.show();
  // QButtonGroup gives -1 when no button of the group is checked; 7 and -1 both end up that way.
  QCOMPARE(platform::RadioGroup(&dialog, IDC_ALIGN_LEFT)->checkedId(), -1);
  QCOMPARE(platform::RadioGroup(&dialog, IDC_CASE_UPPER)->checkedId(), -1);
  QVERIFY(Button(&dialog, IDC_ANDOR_ANYWHERE)->isChecked());
  // A flag box is ticked for 1 but not for 2 or -3, so other nonzero values do not count as set.
  QVERIFY(!Button(&dialog, IDC_MULTI_ITEM)->isChecked());
  QVERIFY(!Button(&dialog, IDC_MATCH_PAREN)->isChecked());
  QVERIFY(Button(&dialog, IDC_NEWLINE_ON_SELECT)->isChecked());
  Click(&dialog, IDC_CASE_LOWER);  // the user chooses one group only
  Click(&dialog, 1);
  QVERIFY(!dialog.isVisible());
  // The group was left without a choice, so the stored 7 is replaced by the group's -1 instead of
  // being kept.
  QCOMPARE(formatOptions.alignment, -1);  // none selected
  QCOMPARE(formatOptions.keywordCase, 2);
  QCOMPARE(formatOptions.andOrPosition, 2);
  // Write-back takes the state of the box, not the old number: 2 and -3 both become 0.
  QCOMPARE(formatOptions.multiItem, 0);
  QCOMPARE(formatOptions.matchParenthesis, 0);
  QCOMPARE(formatOptions.newLineOnSelect, 1);
}

void OptionsTest::defaultThenCancelKeepsTheDefaults() {
  AppFixture fx;
  // The fallback of 5 differs from the 4 in FormatOptions(), which lets the checks below tell a
  // reset to the built-in defaults from a reload of the profile.
  LoadFormatOptions();  // no profile: "Interval" falls back to 5
  formatOptions.wrapLines = 0;
  formatOptions.tabWidth = 3;
  COptionsDialog dialog;
  dialog.show();
  QCOMPARE(Edit(&dialog, IDC_INTERVAL)->text(), QStringLiteral("5"));
  Edit(&dialog, IDC_WRAP_LENGTH)->setText("abc");  // Default does not validate
  // Default changes formatOptions at once, not when the dialog is accepted, and it refills the
  // fields. That is why the Cancel below cannot bring the earlier values back.
  Click(&dialog, IDC_DEFAULT);
  QCOMPARE(formatOptions, FormatOptions());  // the whole record, the hidden fields too
  QCOMPARE(Edit(&dialog, IDC_INTERVAL)->text(), QStringLiteral("4"));
  QCOMPARE(Edit(&dialog, IDC_WRAP_LENGTH)->text(), QStringLiteral("80"));
  QVERIFY(dialog.isVisible());
  Click(&dialog, 2);
  QCOMPARE(dialog.result(), int(QDialog::Rejected));
  QCOMPARE(formatOptions, FormatOptions());
  QVERIFY(!QFile::exists(QString::fromStdString(DefaultProfilePath())));
}

void OptionsTest::okSaveStoresAllTenKeysAndBeautifyFollows() {
  AppFixture fx;
  COptionsDialog dialog;
  dialog.show();
  Click(&dialog, IDC_ALIGN_RIGHT);
  Click(&dialog, IDC_CASE_LOWER);
  Click(&dialog, IDC_ANDOR_END);
  Click(&dialog, IDC_NEWLINE_AFTER_SELECT);
  // The box starts out ticked, so one click takes Multi Item from 1 to 0.
  Click(&dialog, IDC_MULTI_ITEM);  // clears it
  Edit(&dialog, IDC_WRAP_LENGTH)->setText("120");
  Edit(&dialog, IDC_INTERVAL)->setText("-2");
  Edit(&dialog, IDC_START_INDENT)->setText("3");
  Click(&dialog, IDC_OK_SAVE);
  QCOMPARE(dialog.result(), int(QDialog::Accepted));
  QVERIFY(!dialog.isVisible());

  // Opens the profile from its path, so the checks see what was stored and not the values in
  // memory.
  Profile saved(DefaultProfilePath());
  const std::pair<const char*, int> kKeys[] = {
      {"Alignment", 2}, {"Key Word Case", 2}, {"And/OR position", 1}, {"Multi Item", 0},
      {"New Line On Select", 0}, {"New Line After Select", 1}, {"Match Parenthesis", 1},
      {"Interval", -2}, {"Starting indentation", 3}, {"Wrap length", 120},
  };
  for (auto [key, value] : kKeys) {
    // Tested apart from the value, because a key that was never written would otherwise only show
    // up as a wrong number.
    QVERIFY2(saved.HasKey(kFormattingOptionsSection, key), key);
    // The fallback -99 equals none of the expected values, so a missing key cannot pass as a
    // match.
    QCOMPARE(saved.GetInt(kFormattingOptionsSection, key, -99), value);
  }

  // The next Beautify lays out with the choice: lower-case keywords.
  formatOptions.startIndent = 0;
  // Upper-case input, so that lower-case keywords in the result can come only from the saved
  // choice.
  fx.view()->SetText("SELECT a FROM t;");
  QVERIFY(fx.view()->OnBeautify());
  QVERIFY(QString::fromStdString(fx.view()->GetText()).contains("select"));
  QVERIFY(!QString::fromStdString(fx.view()->GetText()).contains("SELECT"));
}

void OptionsTest::editsSelectTheirWholeTextOnFocus() {
  AppFixture fx;
  COptionsDialog dialog;
  dialog.show();
  dialog.activateWindow();
  // Qt delivers focus-in events only within the active window, so the selection on focus could not
  // be seen before this.
  QVERIFY(QTest::qWaitForWindowActive(&dialog));
  // The focus starts on the first tab stop.
  QCOMPARE(dialog.focusWidget(), platform::DialogItem(&dialog, IDC_ALIGN_LEFT));
  for (int id : {IDC_WRAP_LENGTH, IDC_INTERVAL, IDC_START_INDENT}) {
    QLineEdit* edit = Edit(&dialog, id);
    // Clears any earlier selection; what is selected afterwards comes from the focus change alone.
    edit->deselect();
    edit->setFocus(Qt::OtherFocusReason);  // a way Qt itself would not select
    QCOMPARE(edit->selectedText(), edit->text());
    QCOMPARE(edit->cursorPosition(), int(edit->text().size()));
  }
}

void OptionsTest::swatchesRememberTheChosenColour() {
  AppFixture fx;
  Messages messages;
  // The chooser is set for the whole program, so the last line of this test puts it back. The
  // lists it uses are globals too and are cleared before use.
  platform::SetColorChooser(Choose);
  offered.clear();
  {
    COptionsDialog dialog;
    dialog.show();
    QWidget* background = platform::DialogItem(&dialog, IDC_BACKGROUND_SWATCH);
    QWidget* text = platform::DialogItem(&dialog, IDC_TEXT_SWATCH);
    answer = QColor(Qt::red);
    QTest::mouseClick(background, Qt::LeftButton);  // the label passes the click on
    answer = std::nullopt;                           // cancelled: nothing changes
    QTest::mouseClick(background, Qt::LeftButton);
    QTest::mouseClick(background, Qt::LeftButton);
    QTest::mouseClick(text, Qt::LeftButton);
    // A click on the logo must not open the chooser, so it adds no entry to offered.
    QTest::mouseClick(platform::DialogItem(&dialog, IDC_OPTIONS_LOGO), Qt::LeftButton);
    // Five clicks, four offers. Background starts white and becomes red; the cancelled second
    // click is offered red and leaves it so for the third. Text has its own colour, black, and the
    // logo offers none.
    QCOMPARE(offered, (QList<QColor>{Qt::white, Qt::red, Qt::red, Qt::black}));
    QCOMPARE(dialog.chosenBackgroundColor(), QColor(Qt::red));

    // A double-click on "Text" says so; on "Background" it does not.
    QMouseEvent onText(QEvent::MouseButtonDblClick, QPointF(text->geometry().center()),
                       text->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::LeftButton, {});
    // Sent straight to the dialog and not to the label, so the event's position decides which
    // swatch was hit.
    QApplication::sendEvent(&dialog, &onText);
    QMouseEvent onBackground(QEvent::MouseButtonDblClick, QPointF(background->geometry().center()),
                             background->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                             Qt::LeftButton, {});
    QApplication::sendEvent(&dialog, &onBackground);
    QCOMPARE(messages.shown, QStringList{"Hit color window"});
    QCOMPARE(formatOptions, FormatOptions());  // the colours go nowhere
  }
  offered.clear();
  COptionsDialog again;  // a new dialog has forgotten the colour
  again.show();
  QTest::mouseClick(platform::DialogItem(&again, IDC_BACKGROUND_SWATCH), Qt::LeftButton);
  QCOMPARE(offered, QList<QColor>{Qt::white});
  platform::SetColorChooser(nullptr);
}

void OptionsTest::openedByBothMenusAndTheDialogBar() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  // Gathers the ways first, so that the count is checked before any dialog is opened.
  QList<std::function<void()>> ways;
  for (int menu : {IDR_MAINFRAME, IDR_DOCTYPE})
    for (QMenu* popup : frame->menuPopups(menu))
      for (QAction* a : popup ? popup->actions() : QList<QAction*>())
        if (CommandOf(a) == ID_FORMAT_OPTIONS) ways << [a] { a->trigger(); };
  for (auto* b : frame->m_wndDlgBar->findChildren<QPushButton*>())
    if (b->text() == "Option") ways << [b] { b->click(); };
  QCOMPARE(ways.size(), 3);

  formatOptions.interval = 5;
  // Each round starts from 5 and types 6, so every way has to open a dialog that reads the current
  // options and writes them back.
  for (const auto& open : ways) {
    QString caption, shown;
    QVERIFY(WithModal(open, [&](QDialog* dialog) {
      caption = dialog->windowTitle();
      shown = Edit(dialog, IDC_INTERVAL)->text();
      Edit(dialog, IDC_INTERVAL)->setText("6");
      Click(dialog, 1);
    }));
    QCOMPARE(caption, QStringLiteral("Beautifier Settings"));
    QCOMPARE(shown, QStringLiteral("5"));
    QCOMPARE(formatOptions.interval, 6);
    formatOptions.interval = 5;
  }
  QVERIFY(fx.messages.empty());
}

void OptionsTest::aboutBoxFromEveryMenuBar() {
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  QWidget owner;
  for (int menu : {2, 3, 4, 5}) {
    // Menu 4 is built here directly, with a handler that does nothing, since only its entries are
    // looked at; the other bars come from the frame. A popup may be null and is then skipped.
    QList<QMenu*> popups = menu == 4 ? res::BuildMenu(4, &owner, [](int) {}) : frame->menuPopups(menu);
    bool listed = false;
    for (QMenu* popup : popups)
      for (QAction* a : popup ? popup->actions() : QList<QAction*>())
        listed = listed || CommandOf(a) == ID_APP_ABOUT;
    QVERIFY2(listed, qPrintable(QString::number(menu)));
  }
  QVERIFY(frame->CommandState(ID_APP_ABOUT).enabled);

  QStringList labels;
  QSize logo;
  QVERIFY(WithModal([&] { frame->RouteCommand(ID_APP_ABOUT); }, [&](QDialog* dialog) {
    // Collects every QLabel in the box, so the comparison below also fails if a second label turns
    // up.
    for (QLabel* l : dialog->findChildren<QLabel*>()) labels << l->text();
    logo = platform::DialogItem(dialog, IDC_ABOUT_LOGO)->size();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("About Vorn"));
    QCOMPARE(dialog->focusWidget(), platform::DialogItem(dialog, 1));
    QTest::keyClick(dialog, Qt::Key_Escape);
  }));
  QCOMPARE(labels, QStringList{"Vorn Version 1.1"});
  QCOMPARE(logo, QSize(144, 96));  // the picture's size, not the template's
  QVERIFY(fx.messages.empty());
}

void OptionsTest::placedOverTheMainWindow() {
  // Opened with no parent, both dialogs take the main window as their owner,
  // also while no window is active: the options dialog centred over it, the
  // about box at its template's position from its client area.
  AppFixture fx;
  CMainFrame* frame = fx.frame();
  // A known size and place, away from the screen's corner, to measure both dialogs against.
  frame->setGeometry(20, 30, 500, 400);
  QPoint centre, aboutAt;
  QVERIFY(WithModal([&] { frame->RouteCommand(ID_FORMAT_OPTIONS); }, [&](QDialog* dialog) {
    // Read while the dialog is open. Frame geometry is used for both windows, so title bars and
    // borders count on either side.
    centre = dialog->frameGeometry().center();
    dialog->reject();
  }));
  QVERIFY((centre - frame->frameGeometry().center()).manhattanLength() <= 4);  // rounding
  platform::DialogUnits units;
  QVERIFY(WithModal([&] { frame->RouteCommand(ID_APP_ABOUT); }, [&](QDialog* dialog) {
    aboutAt = dialog->pos();
    // The template's position is in dialog units, whose pixel size the dialog knows, so the units
    // are copied out before it closes.
    units = static_cast<platform::Dialog*>(dialog)->units();
    dialog->reject();
  }));
  // The position (34, 22) is turned into pixels and counted from the frame's client origin, not
  // from its outer corner.
  QCOMPARE(aboutAt, frame->mapToGlobal(QPoint(units.X(34), units.Y(22))));
}

void OptionsTest::withoutTheLogoPictureOneMessage_data() {
  QTest::addColumn<bool>("about");
  QTest::newRow("about box") << true;
  QTest::newRow("options dialog") << false;
}

void OptionsTest::withoutTheLogoPictureOneMessage() {
  QFETCH(bool, about);
  AppFixture fx;
  QTemporaryDir empty;
  // An empty folder as the root makes the picture impossible to find. The earlier root is kept so
  // that it can be restored.
  QString previous = platform::SetBitmapRoot(empty.path());
  // Neither Accepted nor Rejected has this value, so a result that was never read stands out.
  int result = -1;
  QVERIFY(WithModal(
      [&] { fx.frame()->RouteCommand(about ? ID_APP_ABOUT : ID_FORMAT_OPTIONS); },
      [&](QDialog* dialog) {
        auto* logo = qobject_cast<platform::OwnerDrawButton*>(
            platform::DialogItem(dialog, about ? IDC_ABOUT_LOGO : IDC_OPTIONS_LOGO));
        // The logo button itself must still exist; only its picture is null.
        QVERIFY(logo && logo->picture().isNull());
        Click(dialog, 1);  // the dialog still works
        result = dialog->result();
      }));
  // Restored ahead of the comparisons, because a failing QCOMPARE leaves the function at once and
  // later tests would miss their pictures.
  platform::SetBitmapRoot(previous);
  QCOMPARE(fx.messages, std::vector<std::string>{"fail load bitmaps"});
  QCOMPARE(result, int(QDialog::Accepted));
}

// Supplies main() with the application object. The include after it is needed because a class with
// Q_OBJECT is defined in this .cpp file.
QTEST_MAIN(OptionsTest)
#include "options_test.moc"
