/*
 * Drives the unit settings dialog through its real widgets against an emulated unit, reaching each
 * control by object name. The fixture wires the dialog to a RunningUnit through an
 * EndpointPortSource, feeds it a virtual clock and a fixed PC time, and collects user messages
 * instead of showing them. Tests press Connect first, because the list, the fields and the clock
 * only fill from the unit after connecting. They then check what the unit received by counting
 * frames per command byte with FramesWith, or by reading back the unit's records.
 */
#include "settings/gui/tform_boizarvel.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "emulator/running_unit.h"
#include "settings/endpoint_serial_port.h"

namespace {

// Each test builds a fresh dialog and a fresh emulated unit, so frame counts start from that
// unit's own defaults.
class DialogTest : public ::testing::Test {
 protected:
  // Widgets need exactly one QApplication per process; argc and argv are static because
  // QApplication keeps references to them after construction.
  static void SetUpTestSuite() {
    static int argc = 1;
    static char name[] = "test_settings_gui";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
  }

  // The third argument fixes the PC time at 2012-06-01 07:30:05, so every poll with CBox_PCTime
  // checked shows "07:30:05".
  DialogTest()
      : dialog_(std::make_unique<tavlin::EndpointPortSource>(unit_, clock_),
                clock_,
                [] { return tavlin::LocalDateTime{2012, 6, 1, 7, 30, 5}; }) {
    // Messages are collected in messages_ rather than shown, so tests can compare them exactly and
    // nothing blocks.
    dialog_.SetMessageSink([this](const QString& m) { messages_ << m; });
  }

  // A missing control records a test failure but still returns null, so callers that go on wrap
  // the use in an if.
  template <typename T>
  T* Find(const char* name) {
    T* w = dialog_.findChild<T*>(name);
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  // clock_ and unit_ are declared before dialog_ so that they are constructed before the dialog's
  // constructor receives references to them.
  tavlin::VirtualClock clock_;
  tavlin::RunningUnit unit_;
  TForm_BOIZarvel dialog_;
  QStringList messages_;
};

TEST_F(DialogTest, ControlsCarryTheirNamesAndTexts) {
  EXPECT_EQ(dialog_.objectName(), "Form_BOIZarvel");
  EXPECT_EQ(dialog_.windowTitle(), "Настройка БОИ");
  EXPECT_EQ(dialog_.size(), QSize(685, 410));
  struct Text {
    const char* name;
    const char* text;
  } buttons[] = {
      {"SButton_Connect", "Подключить БОИ Zarvel"},
      {"SButton_SetTime", "       Установить время         "},
      {"SButton_SaveBOI", "      Записать в БОИ         "},
      {"SButton_LoadBOI", "       Считать из БОИ        "},
  };
  for (const auto& b : buttons) {
    if (auto* w = Find<QPushButton>(b.name)) {
      EXPECT_EQ(w->text(), b.text);
    }
  }
  Text labels[] = {
      {"Label_BOIDateTime", "Нет связи!"},
      {"sLabel8", "Номер БОИ:"},
      {"sLabel1", "Марка крана:"},
      {"sLabel5", "Группа режима нагружения (A):"},
      {"sLabel7", "Организация-программатор:"},
  };
  for (const auto& l : labels) {
    if (auto* w = Find<QLabel>(l.name)) {
      EXPECT_EQ(w->text(), l.text);
    }
  }
  struct Edit {
    const char* name;
    bool enabled;
  } edits[] = {{"Edit_N_BOI", false},     {"Edit_MKran", false},
               {"Edit_NKran", true},      {"Edit_IzgKran", false},
               {"Edit_GodIzgKran", true}, {"Edit_GRN", false},
               {"Edit_DataUst", false},   {"Edit_OrgProg", true}};
  // Only Edit_NKran, Edit_GodIzgKran and Edit_OrgProg are editable from the start; Edit_N_BOI is
  // unlocked by a double-click, as tested below.
  for (const auto& e : edits) {
    if (auto* w = Find<QLineEdit>(e.name)) {
      EXPECT_EQ(w->isEnabled(), e.enabled);
    }
  }
  struct Size {
    const char* name;
    QSize size;
  } sizes[] = {{"SButton_Connect", {190, 36}}, {"SButton_SetTime", {190, 36}},
               {"SButton_SaveBOI", {170, 36}}, {"SButton_LoadBOI", {170, 36}},
               {"Edit_Time", {81, 27}},        {"Edit_Date", {81, 27}}};
  // Geometry is checked against the direct parent's rect, so a control that is moved outside its
  // group fails here.
  for (const auto& z : sizes) {
    if (auto* w = Find<QWidget>(z.name)) {
      EXPECT_EQ(w->size(), z.size) << z.name;
      // Every control stays inside its group.
      EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << z.name;
    }
  }
  for (const char* name : {"Label_BOIDateTime", "Edit_Time", "Edit_Date"}) {
    const QFont font = Find<QWidget>(name)->font();
    EXPECT_EQ(font.pixelSize(), 16) << name;
    EXPECT_TRUE(font.bold()) << name;
  }
  EXPECT_EQ(Find<QLineEdit>("Edit_N_BOI")->maxLength(), 7);
  EXPECT_EQ(Find<QLineEdit>("Edit_N_BOI")->toolTip(),
            "В некоторых Zarvel изменить нельзя");
  EXPECT_EQ(Find<QLineEdit>("Edit_Time")->text(), "00:00:00");
  EXPECT_EQ(Find<QLineEdit>("Edit_Date")->text(), "00.00.00");
  EXPECT_TRUE(Find<QCheckBox>("CBox_PCTime")->isChecked());
  EXPECT_EQ(Find<QTimer>("Timer_BOIZarvel")->interval(), 1000);
  auto* list = Find<QTreeWidget>("ListView_Ks");
  // The tree starts with both groups and their empty rows (8 and 7 children), before any connect
  // fills the values.
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Идентификация Zarvel");
  EXPECT_EQ(list->topLevelItem(0)->childCount(), 8);
  EXPECT_EQ(list->topLevelItem(1)->text(0), "Идентификация крана");
  EXPECT_EQ(list->topLevelItem(1)->childCount(), 7);
  EXPECT_EQ(list->headerItem()->text(0), "Параметр");
  EXPECT_EQ(list->headerItem()->text(1), "Значение");
}

TEST_F(DialogTest, ConnectFillsTheListAndPollShowsTheClock) {
  auto* connect = Find<QPushButton>("SButton_Connect");
  // Connect is a checkable toggle: the first click connects, fills the tree and fields from the
  // unit and starts the 1000 ms poll timer.
  connect->click();
  EXPECT_TRUE(connect->isChecked());
  EXPECT_EQ(connect->text(), "Отключить БОИ Zarvel");
  auto* list = Find<QTreeWidget>("ListView_Ks");
  EXPECT_EQ(list->topLevelItem(0)->child(0)->text(1), "1234567");
  EXPECT_EQ(list->topLevelItem(1)->child(5)->text(1), "05.11.09");
  EXPECT_EQ(Find<QLineEdit>("Edit_NKran")->text(), "4660");
  EXPECT_TRUE(Find<QTimer>("Timer_BOIZarvel")->isActive());

  // The timer slot is called directly rather than waiting a real second; the label shows the
  // unit's clock, and Edit_Time shows the PC time because CBox_PCTime is checked.
  dialog_.Timer_BOIZarvelTimer();
  EXPECT_EQ(Find<QLabel>("Label_BOIDateTime")->text(), "14:05:09  28.02.11");
  EXPECT_EQ(Find<QLineEdit>("Edit_Time")->text(), "07:30:05");

  // The second click disconnects: the label goes back to its no-link text, the values are blanked
  // and polling stops.
  connect->click();
  EXPECT_FALSE(connect->isChecked());
  EXPECT_EQ(Find<QLabel>("Label_BOIDateTime")->text(), "Нет связи!");
  EXPECT_EQ(list->topLevelItem(0)->child(0)->text(1), "");
  EXPECT_FALSE(Find<QTimer>("Timer_BOIZarvel")->isActive());
  EXPECT_EQ(unit_.FramesWith(0x08), 1);
}

TEST_F(DialogTest, TypedTextsReachTheUnitAndBadOnesGiveAMessage) {
  Find<QPushButton>("SButton_Connect")->click();
  auto* number = Find<QLineEdit>("Edit_NKran");
  // 70000 is above 65535, so saving stops with one message and no 0x30 frame is sent.
  number->setText("70000");
  Find<QPushButton>("SButton_SaveBOI")->click();
  EXPECT_EQ(messages_,
            QStringList{"Номер крана: допустимы значения от 0 до 65535"});
  EXPECT_EQ(unit_.FramesWith(0x30), 0);

  // After a valid value the same Save button updates both the crane number and the organisation in
  // the unit.
  number->setText("321");
  Find<QLineEdit>("Edit_OrgProg")->setText("Новый сервис");
  Find<QPushButton>("SButton_SaveBOI")->click();
  EXPECT_EQ(unit_.crane_ident().crane_number, 321);
  EXPECT_EQ(unit_.crane_ident().organisation, "Новый сервис");
}

TEST_F(DialogTest, UnitNumberUnlocksByDoubleClickAndTakesDigitsOnly) {
  auto* edit = Find<QLineEdit>("Edit_N_BOI");
  // A double-click on the label toggles the field's enabled state; a second double-click locks it
  // again.
  QTest::mouseDClick(Find<QLabel>("sLabel8"), Qt::LeftButton);
  EXPECT_TRUE(edit->isEnabled());
  edit->setFocus();
  // Letters and dashes are dropped and the eighth digit is cut off by the length limit of 7,
  // leaving "1234567".
  QTest::keyClicks(edit, "12a-3b45678");
  EXPECT_EQ(edit->text(), "1234567");
  QTest::mouseDClick(Find<QLabel>("sLabel8"), Qt::LeftButton);
  EXPECT_FALSE(edit->isEnabled());
}

// A number longer than maxLength is still displayed whole after a read, and because it was not
// edited, saving sends no 0x3A frame and leaves the unit's value as it was.
TEST_F(DialogTest, EightCharacterUnitNumberIsShownWholeAndNotRewritten) {
  tavlin::UnitIdentRecord ident = unit_.unit_ident();
  ident.unit_number = "12345678";
  ASSERT_TRUE(unit_.SetUnitIdent(ident));
  Find<QPushButton>("SButton_Connect")->click();
  auto* edit = Find<QLineEdit>("Edit_N_BOI");
  EXPECT_EQ(edit->text(), "12345678");
  QTest::mouseDClick(Find<QLabel>("sLabel8"), Qt::LeftButton);
  Find<QPushButton>("SButton_SaveBOI")->click();
  EXPECT_EQ(unit_.FramesWith(0x3A), 0);
  EXPECT_EQ(unit_.unit_ident().unit_number, "12345678");
}

// Showing the dialog blanks the read values and the clock label but keeps the typed clock fields,
// the PC-time choice and the checked Connect button.
TEST_F(DialogTest, ShowingClearsTheValuesButKeepsTheClockFields) {
  Find<QPushButton>("SButton_Connect")->click();
  Find<QCheckBox>("CBox_PCTime")->setChecked(false);
  Find<QLineEdit>("Edit_Time")->setText("01:02:03");
  dialog_.show();
  EXPECT_EQ(Find<QLineEdit>("Edit_NKran")->text(), "");
  EXPECT_EQ(Find<QLabel>("Label_BOIDateTime")->text(), "Нет связи!");
  EXPECT_EQ(Find<QLineEdit>("Edit_Time")->text(), "01:02:03");
  EXPECT_FALSE(Find<QCheckBox>("CBox_PCTime")->isChecked());
  EXPECT_TRUE(Find<QPushButton>("SButton_Connect")->isChecked());
  dialog_.hide();
}

// Enter typed in a field presses no button: the dialog stays connected
// and keeps the typed value; the buttons are never default nor focused.
TEST_F(DialogTest, EnterInAFieldPressesNoButton) {
  // No button can become the dialog's default or take focus, so Enter has no button to press; each
  // button still carries an icon.
  for (const char* name : {"SButton_Connect", "SButton_SetTime",
                           "SButton_SaveBOI", "SButton_LoadBOI"}) {
    auto* b = Find<QPushButton>(name);
    EXPECT_FALSE(b->autoDefault()) << name;
    EXPECT_FALSE(b->isDefault()) << name;
    EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << name;
    EXPECT_FALSE(b->icon().isNull()) << name << " carries its glyph";
  }
  // The dialog must be visible and its events processed so that focus and key clicks actually
  // reach the fields.
  dialog_.show();
  QApplication::processEvents();
  Find<QPushButton>("SButton_Connect")->click();
  ASSERT_TRUE(Find<QPushButton>("SButton_Connect")->isChecked());
  // Unlocks Edit_N_BOI so it also accepts the typed keys.
  QTest::mouseDClick(Find<QLabel>("sLabel8"), Qt::LeftButton);
  // Baseline count over all three command bytes; any frame caused by Enter would raise it.
  const int frames =
      unit_.FramesWith(0x08) + unit_.FramesWith(0x30) + unit_.FramesWith(0x38);
  for (const char* name : {"Edit_NKran", "Edit_GodIzgKran", "Edit_N_BOI",
                           "Edit_OrgProg", "Edit_Time"}) {
    auto* edit = Find<QLineEdit>(name);
    edit->setFocus();
    edit->clear();
    QTest::keyClicks(edit, "321");
    // Both Return and the keypad Enter are sent, since they arrive as different keys.
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
      QTest::keyClick(edit, key);
    EXPECT_EQ(edit->text(), "321") << name;
    EXPECT_TRUE(Find<QPushButton>("SButton_Connect")->isChecked()) << name;
    EXPECT_TRUE(dialog_.isVisible()) << name;
  }
  EXPECT_EQ(
      unit_.FramesWith(0x08) + unit_.FramesWith(0x30) + unit_.FramesWith(0x38),
      frames)
      << "nothing was sent to the unit";
  dialog_.hide();
}

TEST_F(DialogTest, TitleBarHasOnlyTheCloseBox) {
  const Qt::WindowFlags flags = dialog_.windowFlags();
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowContextHelpButtonHint);
}

// After an 8-character number was read and shown whole, typing still keeps
// to 7 characters.
TEST_F(DialogTest, TypingInTheUnitNumberStaysWithinSevenAfterALongNumber) {
  // The unit is given an 8-character number before connecting, so the read shows it whole in the
  // field.
  tavlin::UnitIdentRecord ident = unit_.unit_ident();
  ident.unit_number = "12345678";
  ASSERT_TRUE(unit_.SetUnitIdent(ident));
  Find<QPushButton>("SButton_Connect")->click();
  auto* edit = Find<QLineEdit>("Edit_N_BOI");
  ASSERT_EQ(edit->text(), "12345678");
  QTest::mouseDClick(Find<QLabel>("sLabel8"), Qt::LeftButton);
  edit->setFocus();
  edit->end(false);
  // Backspace turns the 8 characters into 7, and the typed 9 is then refused by the 7-character
  // limit.
  QTest::keyClick(edit, Qt::Key_Backspace);
  QTest::keyClicks(edit, "9");
  EXPECT_EQ(edit->text(), "1234567");
  // Replacing a selection with 9 digits keeps only the first 7.
  edit->selectAll();
  QTest::keyClicks(edit, "987654321");
  EXPECT_EQ(edit->text(), "9876543");
  // setText keeps only 7 characters here, so only the dialog's own read shows all 8.
  edit->setText("12345678");  // as a paste would
  EXPECT_EQ(edit->text(), "1234567");
}

// The clock fields are read by their first 8 characters; the checks of a
// real time and date still apply to those.
TEST_F(DialogTest, ClockTextIsReadByItsFirstEightCharacters) {
  // CBox_PCTime is unchecked so the dialog uses the typed time and date instead of the PC time.
  Find<QPushButton>("SButton_Connect")->click();
  Find<QCheckBox>("CBox_PCTime")->setChecked(false);
  struct Case {
    const char* time;
    const char* date;
    bool accepted;
  } cases[] = {{"07:30:00 ", "28.02.11", true},
               {"07:30:00", "01.03.12 x", true},
               {"25:30:00 ", "28.02.11", false},
               {"07:30:00 ", "30.02.11 ", false}};
  // Trailing text after the first eight characters is ignored, but those eight characters must
  // still form a real time and date.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    messages_.clear();
    // Each case must add exactly one 0x38 frame when accepted and none when refused.
    const int sets = unit_.FramesWith(0x38);
    Find<QLineEdit>("Edit_Time")->setText(QString::fromUtf8(c.time));
    Find<QLineEdit>("Edit_Date")->setText(QString::fromUtf8(c.date));
    Find<QPushButton>("SButton_SetTime")->click();
    EXPECT_EQ(unit_.FramesWith(0x38), sets + (c.accepted ? 1 : 0));
    EXPECT_EQ(messages_.isEmpty(), c.accepted)
        << messages_.join("|").toStdString();
  }
  // The last accepted set was at 07:30:00, so the unit's clock now reports hour 0x07.
  EXPECT_EQ(unit_.ClockAt(clock_.NowMs()).hours, 0x07);
}

}  // namespace
