// Texts fit their controls at the designed pixel sizes with the fonts the
// program loads; long file names and paths are cut in the middle with the
// whole text as tooltip; a hint longer than two lines shows its first line,
// and the USB access advice gets a message box once per search.
#include <QAbstractButton>
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/gui/elided_label.h"
#include "app/gui/main_window_texts.h"
#include "emulator/running_unit.h"
#include "link/link_texts.h"
#include "link/search_texts.h"
#include "link/treadprg_texts.h"
#include "link/window_texts.h"
#include "program/program_texts.h"
#include "settings/endpoint_serial_port.h"
#include "settings/gui/tform_boizarvel.h"
#include "tests/app/window_fixture.h"

namespace tavlin::testing {
namespace {

// Pixel width of the text in the widget's own font.
int Width(const QWidget* w, const QString& text) {
  return QFontMetrics(w->font()).horizontalAdvance(text);
}

// Height the text takes when wrapped to the widget's width.
int WrappedHeight(const QLabel* label, const QString& text) {
  // The 10000 px height is only a limit, so the text is never cut. The result is the height of all
  // its wrapped lines.
  return QFontMetrics(label->font())
      .boundingRect(QRect(0, 0, label->contentsRect().width(), 10000),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
      .height();
}

using TextFitTest = WindowTest;

TEST_F(TextFitTest, TheProgramDrawsInTahoma) {
  Open();
  // QFontInfo reports the family actually resolved, not just the one requested.
  EXPECT_EQ(QFontInfo(Find<QLabel>("Label_Cmd")->font()).family(), "Tahoma");
}

TEST_F(TextFitTest, MainWindowTextsFitTheirLabelsAndButtons) {
  Open();
  struct Line {
    const char* control;
    std::vector<std::string> texts;
  };
  // Each label is checked against every text the program can put into it. The write-failure text
  // gets a four-character address added.
  const Line lines[] = {
      {"Label_Cmd",
       {window_texts::kIdleCmd, window_texts::kReadyCmd,
        window_texts::kSearchCmd, window_texts::kWriteErrorCmd,
        treadprg_texts::kPreparing, program_texts::kCheckingProgram,
        program_texts::kUnplug, search_texts::kLoadErrorCmd,
        std::string(program_texts::kWriteFailedAt) + " FFFF"}},
      {"Label_Info", {main_texts::kFileInfo}},
      {"Label_Date", {"28.02.2011 14:05:09"}},
      {"Label_Path", {main_texts::kPathDesign}},
      {"Label_FileName", {main_texts::kNoFileName, "F2419_m1.10v_prog_set"}},
  };
  for (const Line& l : lines) {
    auto* label = Find<QLabel>(l.control);
    for (const std::string& text : l.texts)
      EXPECT_LE(Width(label, QString::fromStdString(text)),
                label->contentsRect().width())
          << l.control << ": " << text;
  }
  auto* hint = Find<QLabel>("Label_Hint");
  // Label_Hint holds two lines at its designed height, and every hint must wrap into no more than
  // that.
  const int two_lines = hint->contentsRect().height();
  const std::vector<std::string> hints = {
      std::string(window_texts::kIdleHint),
      window_texts::kReadyHint,
      main_texts::kNoFileHint,
      search_texts::kConfiguring,
      search_texts::kUndefinedVersionHint,
      search_texts::kAccessDeniedHint,
      program_texts::kUnplugHint,
      program_texts::kUploadIdleHint,
      std::string(search_texts::kSearching) + "100:00",
      std::string(texts::kBridgeBusy) + "\n00:05"};
  for (const std::string& text : hints) {
    EXPECT_LE(WrappedHeight(hint, QString::fromStdString(text)), two_lines)
        << text;
  }
  for (const char* name : {"SpeedButton_PRG", "SpeedButton_SET"}) {
    auto* b = Find<QToolButton>(name);
    // The 6 px allow for the tool button's frame.
    EXPECT_LE(Width(b, b->text()) + 6, b->width()) << name;
  }
  auto* link = Find<QWidget>("Label_Melvo");
  EXPECT_LE(Width(link, main_texts::kSettingsLink), link->width());
}

TEST_F(TextFitTest, SettingsDialogCaptionsClockAndButtonsFit) {
  TestApplication();
  VirtualClock clock;
  RunningUnit unit;
  TForm_BOIZarvel dialog(std::make_unique<EndpointPortSource>(unit, clock),
                         clock,
                         [] { return LocalDateTime{2012, 6, 1, 7, 30, 5}; });
  // Connect and one timer tick fill the dialog from the emulated unit.
  dialog.findChild<QPushButton*>("SButton_Connect")->click();
  dialog.Timer_BOIZarvelTimer();
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    // Only labels whose names start with sLabel are checked.
    if (!label->objectName().startsWith("sLabel")) continue;
    EXPECT_LE(Width(label, label->text()), label->contentsRect().width())
        << label->objectName().toStdString();
  }
  auto* clock_label = dialog.findChild<QLabel*>("Label_BOIDateTime");
  // The clock keeps its 16 px font, and its text must still fit with 4 px to spare.
  EXPECT_EQ(clock_label->font().pixelSize(), 16) << "fits without shrinking";
  EXPECT_LE(Width(clock_label, clock_label->text()), clock_label->width() - 4);
  for (const char* name : {"Edit_Time", "Edit_Date"}) {
    auto* edit = dialog.findChild<QLineEdit*>(name);
    // The frame and the edit's own margins take about 4 px a side.
    EXPECT_LE(Width(edit, "00:00:00"), edit->width() - 8) << name;
  }
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
    // The width needed is the trimmed text, the icon and 12 px of padding.
    EXPECT_LE(Width(b, b->text().trimmed()) + b->iconSize().width() + 12,
              b->width())
        << b->objectName().toStdString();
  }
  auto* list = dialog.findChild<QTreeWidget*>("ListView_Ks");
  EXPECT_EQ(list->indentation(), 0);
  QStringList cut;
  for (int g = 0; g < list->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = list->topLevelItem(g);
    for (int r = 0; r < group->childCount(); ++r) {
      const QString caption = group->child(r)->text(0);
      // The designed column is narrower than the longest caption even in
      // Tahoma: that one caption is cut, and reads whole as its tooltip.
      if (QFontMetrics(list->font()).horizontalAdvance(caption) + 6 >
          list->columnWidth(0)) {
        cut << caption;
        EXPECT_EQ(group->child(r)->toolTip(0), caption);
      }
    }
  }
  // Exactly one caption is too wide, and it is this one.
  EXPECT_EQ(cut, QStringList{"Группа режима нагр.(A)"});
}

// The longest values the unit's records can hold: every text field full of
// Cyrillic, every number at its largest, an 8-digit unit number.
TEST_F(TextFitTest, SettingsDialogShowsTheLongestValuesWhole) {
  TestApplication();
  VirtualClock clock;
  RunningUnit unit;
  UnitIdentRecord ident = unit.unit_ident();
  ident.unit_number = "12345678";
  // 255 is the largest value a byte holds, and 65535 below is the largest for 16 bits.
  ident.modification = ident.program_version = ident.gh_version = 255;
  ident.configuration = ident.rp_version = 255;
  ident.maker = "Кранэлектроника, ООО";  // 20
  ident.crane_types = std::string("КС-55732, КС-45717, КС-35714, ") +
                      "КС-55713, КС-65740, КС-64761-1";  // 60
  ASSERT_TRUE(unit.SetUnitIdent(ident));
  CraneIdentRecord crane = unit.crane_ident();
  crane.crane_number = crane.year = 65535;
  crane.group = 255;
  crane.make = "КС-55713-1В-4ХЛ";  // 15
  // The edit shows each byte's hex digits as they stand, giving "28.02.24".
  crane.date = {0x28, 0x02, 0x24};
  crane.maker = "Галичский автокрановый завод г. Кострома";         // 40
  crane.organisation = "Сервисный центр Северо-Западного региона";  // 40
  ASSERT_TRUE(unit.SetCraneIdent(crane));
  TForm_BOIZarvel dialog(std::make_unique<EndpointPortSource>(unit, clock),
                         clock,
                         [] { return LocalDateTime{2012, 6, 1, 7, 30, 5}; });
  dialog.findChild<QPushButton*>("SButton_Connect")->click();
  dialog.Timer_BOIZarvelTimer();

  auto* list = dialog.findChild<QTreeWidget*>("ListView_Ks");
  // The width of the value column, read from the header.
  const int value_width = list->header()->sectionSize(1);
  std::vector<QString> values;
  for (int g = 0; g < list->topLevelItemCount(); ++g) {
    QTreeWidgetItem* group = list->topLevelItem(g);
    for (int r = 0; r < group->childCount(); ++r) {
      const QString value = group->child(r)->text(1);
      values.push_back(value);
      // A value too wide for its column reads whole as its tooltip.
      if (QFontMetrics(list->font()).horizontalAdvance(value) + 6 >
          value_width) {
        EXPECT_EQ(group->child(r)->toolTip(1), value);
      }
    }
  }
  // The list must have exactly kIdentRowCount rows. The row indexes used below depend on that
  // order.
  ASSERT_EQ(values.size(), kIdentRowCount);
  for (const std::string& whole :
       {ident.unit_number, ident.maker, ident.crane_types, crane.make,
        crane.maker, crane.organisation}) {
    EXPECT_NE(
        std::find(values.begin(), values.end(), QString::fromStdString(whole)),
        values.end())
        << whole << " is in the list whole";
  }
  // Numbers and the date are never cut.
  for (int row : {0, 1, 2, 3, 4, 5, 9, 11, 12, 13}) {
    EXPECT_LE(QFontMetrics(list->font()).horizontalAdvance(values[row]) + 6,
              value_width)
        << values[row].toStdString();
  }
  // The editor fields hold the whole values; a long one scrolls.
  const std::pair<const char*, std::string> fields[] = {
      {"Edit_N_BOI", ident.unit_number}, {"Edit_MKran", crane.make},
      {"Edit_NKran", "65535"},           {"Edit_IzgKran", crane.maker},
      {"Edit_GodIzgKran", "65535"},      {"Edit_GRN", "255"},
      {"Edit_DataUst", "28.02.24"},      {"Edit_OrgProg", crane.organisation}};
  for (const auto& [name, whole] : fields) {
    auto* edit = dialog.findChild<QLineEdit*>(name);
    EXPECT_EQ(edit->text().toStdString(), whole) << name;
    // Only values of up to 8 characters must fit the edit's width; longer ones may scroll.
    if (whole.size() <= 8) {
      EXPECT_LE(Width(edit, edit->text()), edit->width() - 8) << name;
    }
  }
}

TEST_F(TextFitTest, LongNamesAreCutInTheMiddleWithTheWholeNameAsTooltip) {
  // A 60-character stem makes both names wider than the label, so both are cut.
  const std::string stem(60, 'x');
  std::filesystem::create_directories(start_dir_ + "/fw");
  const std::vector<std::uint8_t> file =
      ReadBytes(ExamplesDir() + "/F149_m1.10v_prog_set.zarvel");
  WriteBytes(start_dir_ + "/fw/" + stem + "_prog.zarvel", file);
  WriteBytes(start_dir_ + "/fw/" + stem + "_prog_set.zarvel", file);
  OpenIn(start_dir_ + "/fw");
  auto* name = Find<ElidedLabel>("Label_FileName");
  QStringList shown;
  for (const char* suffix : {"_prog", "_prog_set"}) {
    DoubleClick(stem + suffix + ".zarvel");
    const std::string whole = stem + suffix + ".zarvel";
    EXPECT_EQ(name->text().toStdString(), whole) << "text() is whole";
    // QChar 0x2026 is the ellipsis character.
    EXPECT_TRUE(name->ShownText().contains(QChar(0x2026)));
    // The end is kept, so the two cut names still differ by their suffix.
    EXPECT_TRUE(name->ShownText().endsWith(QString(suffix) + ".zarvel"));
    EXPECT_EQ(name->toolTip(), name->text());
    EXPECT_LE(Width(name, name->ShownText()), name->contentsRect().width());
    shown << name->ShownText();
  }
  EXPECT_NE(shown[0], shown[1]);
  auto* path = Find<ElidedLabel>("Label_Path");
  // The path gets a tooltip only when it was cut; otherwise the tooltip is empty.
  EXPECT_EQ(path->toolTip(),
            path->ShownText() == path->text() ? QString() : path->text());
}

TEST_F(TextFitTest, AccessAdviceShowsItsFirstLineAndItsBoxOncePerSearch) {
  TForm_PU_Main& w = Open();
  Click("SpeedButton_Read");
  // The same advice is set twice in one search, with the counters 00:01 and 00:02.
  const std::string advice = std::string(texts::kUsbAccessDenied) + "\n00:01";
  w.SetHint(advice);
  w.SetHint(std::string(texts::kUsbAccessDenied) + "\n00:02");
  auto* hint = Find<QLabel>("Label_Hint");
  EXPECT_EQ(w.Hint(), std::string(texts::kUsbAccessDenied) + "\n00:02");
  EXPECT_EQ(hint->toolTip().toStdString(), w.Hint());
  const QStringList lines = hint->text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("Нет доступа к USB-мосту БОИ."));
  // The advice is too long for two lines, so its first line is cut and ends in an ellipsis.
  EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));
  EXPECT_EQ(lines[1], "00:02");
  EXPECT_LE(WrappedHeight(hint, hint->text()), hint->contentsRect().height());
  // Although the hint was set twice, the box was shown only once.
  ASSERT_EQ(errors_.size(), 1u) << "one box in this search";
  EXPECT_EQ(errors_[0], texts::kUsbAccessDenied);

  Click("SpeedButton_Read");  // raised
  Click("SpeedButton_Read");  // a new search
  w.SetHint(advice);
  // The new search shows the box again, so the count reaches 2.
  EXPECT_EQ(errors_.size(), 2u);
  // A short hint is shown whole, with no tooltip.
  w.SetHint(window_texts::kIdleHint);
  EXPECT_EQ(hint->text().toStdString(), window_texts::kIdleHint);
  EXPECT_TRUE(hint->toolTip().isEmpty());
}

}  // namespace
}  // namespace tavlin::testing
