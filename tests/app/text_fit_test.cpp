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

int Width(const QWidget* w, const QString& text) {
  return QFontMetrics(w->font()).horizontalAdvance(text);
}

// Height the text takes when wrapped to the widget's width.
int WrappedHeight(const QLabel* label, const QString& text) {
  return QFontMetrics(label->font())
      .boundingRect(QRect(0, 0, label->contentsRect().width(), 10000),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text)
      .height();
}

using TextFitTest = WindowTest;

TEST_F(TextFitTest, TheProgramDrawsInTahoma) {
  Open();
  EXPECT_EQ(QFontInfo(Find<QLabel>("Label_Cmd")->font()).family(), "Tahoma");
}

TEST_F(TextFitTest, MainWindowTextsFitTheirLabelsAndButtons) {
  Open();
  struct Line {
    const char* control;
    std::vector<std::string> texts;
  };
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
    EXPECT_LE(Width(b, b->text()) + 6, b->width()) << name;
  }
  auto* link = Find<QWidget>("Label_Melvo");
  EXPECT_LE(Width(link, main_texts::kSettingsLink), link->width());
}

TEST_F(TextFitTest, SettingsDialogTextsFitWithLongCyrillicValues) {
  TestApplication();
  VirtualClock clock;
  RunningUnit unit;
  TForm_BOIZarvel dialog(std::make_unique<EndpointPortSource>(unit, clock),
                         clock,
                         [] { return LocalDateTime{2012, 6, 1, 7, 30, 5}; });
  dialog.findChild<QPushButton*>("SButton_Connect")->click();
  dialog.Timer_BOIZarvelTimer();
  for (QLabel* label : dialog.findChildren<QLabel*>()) {
    if (!label->objectName().startsWith("sLabel")) continue;
    EXPECT_LE(Width(label, label->text()), label->contentsRect().width())
        << label->objectName().toStdString();
  }
  auto* clock_label = dialog.findChild<QLabel*>("Label_BOIDateTime");
  EXPECT_EQ(clock_label->font().pixelSize(), 16) << "fits without shrinking";
  EXPECT_LE(Width(clock_label, clock_label->text()), clock_label->width() - 4);
  for (const char* name : {"Edit_Time", "Edit_Date"}) {
    auto* edit = dialog.findChild<QLineEdit*>(name);
    // The frame and the edit's own margins take about 4 px a side.
    EXPECT_LE(Width(edit, "00:00:00"), edit->width() - 8) << name;
  }
  for (QPushButton* b : dialog.findChildren<QPushButton*>()) {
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
  EXPECT_EQ(cut, QStringList{"Группа режима нагр.(A)"});
}

TEST_F(TextFitTest, LongNamesAreCutInTheMiddleWithTheWholeNameAsTooltip) {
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
    EXPECT_TRUE(name->ShownText().contains(QChar(0x2026)));
    EXPECT_TRUE(name->ShownText().endsWith(QString(suffix) + ".zarvel"));
    EXPECT_EQ(name->toolTip(), name->text());
    EXPECT_LE(Width(name, name->ShownText()), name->contentsRect().width());
    shown << name->ShownText();
  }
  EXPECT_NE(shown[0], shown[1]);
  auto* path = Find<ElidedLabel>("Label_Path");
  EXPECT_EQ(path->toolTip(),
            path->ShownText() == path->text() ? QString() : path->text());
}

TEST_F(TextFitTest, AccessAdviceShowsItsFirstLineAndItsBoxOncePerSearch) {
  TForm_PU_Main& w = Open();
  Click("SpeedButton_Read");
  const std::string advice = std::string(texts::kUsbAccessDenied) + "\n00:01";
  w.SetHint(advice);
  w.SetHint(std::string(texts::kUsbAccessDenied) + "\n00:02");
  auto* hint = Find<QLabel>("Label_Hint");
  EXPECT_EQ(w.Hint(), std::string(texts::kUsbAccessDenied) + "\n00:02");
  EXPECT_EQ(hint->toolTip().toStdString(), w.Hint());
  const QStringList lines = hint->text().split('\n');
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("Нет доступа к USB-мосту БОИ."));
  EXPECT_TRUE(lines[0].endsWith(QChar(0x2026)));
  EXPECT_EQ(lines[1], "00:02");
  EXPECT_LE(WrappedHeight(hint, hint->text()), hint->contentsRect().height());
  ASSERT_EQ(errors_.size(), 1u) << "one box in this search";
  EXPECT_EQ(errors_[0], texts::kUsbAccessDenied);

  Click("SpeedButton_Read");  // raised
  Click("SpeedButton_Read");  // a new search
  w.SetHint(advice);
  EXPECT_EQ(errors_.size(), 2u);
  // A short hint is shown whole, with no tooltip.
  w.SetHint(window_texts::kIdleHint);
  EXPECT_EQ(hint->text().toStdString(), window_texts::kIdleHint);
  EXPECT_TRUE(hint->toolTip().isEmpty());
}

}  // namespace
}  // namespace tavlin::testing
