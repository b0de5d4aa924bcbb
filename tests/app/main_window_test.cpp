// The main window as the operator meets it: controls and texts, the
// settings file, the transfer buttons, the settings link.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QTimer>
#include <QTreeView>

#include "app/core/settings_file.h"
#include "app/gui/melvo_link.h"
#include "tests/app/window_fixture.h"

namespace tavlin::testing {
namespace {

// Texts shown while no file is chosen. Raising СКАЧАТЬ brings this pair back even when a file is
// selected, as the Read test below checks.
constexpr const char* kIdleCmd = "Файл не выбран!";
constexpr const char* kIdleHint =
    "Для прошивки БОИ Zarvel необходимо выбрать файл с кодом программы.";
// The ready pair is shown once a file is chosen and a search is cancelled, whether by raising
// ОБНОВИТЬ or by the settings link.
constexpr const char* kReadyCmd = "Готов к загрузке";
constexpr const char* kReadyHint =
    "Для прошивки БОИ Zarvel нажмите кнопку \"ОБНОВИТЬ\" ->";
// Either transfer button sets this pair when it arms the search. The hint ends in a newline, so a
// counter such as "00:01" can follow on the second line.
constexpr const char* kSearchCmd = "Подключение БОИ...";
constexpr const char* kSearchHint = "Поиск БОИ Zarvel...\n";

using MainWindowTest = WindowTest;

// Checks the freshly built window against its design: object name, a caption made from the version
// macros, fixed size, every named child, label texts, button states, control sizes, the details
// view's columns and the stopped search timer.
TEST_F(MainWindowTest, OpensWithCaptionDesignTextsAndEveryControl) {
  TForm_PU_Main& w = Open();
  EXPECT_EQ(w.objectName(), "Form_PU_Main");
  EXPECT_EQ(w.windowTitle().toStdString(),
            "Tavlin v" + std::to_string(TAVLIN_VERSION_MAJOR) + "." +
                std::to_string(TAVLIN_VERSION_MINOR) +
                " - USB загрузчик БОИ Zarvel");
  EXPECT_EQ(w.size(), QSize(871, 472));

  for (const char* name : {"Panel_Main",         "Image1",
                           "Label_Cmd",          "Label_Hint",
                           "Label_Info",         "Label_FileName",
                           "Label_Path",         "Label_Date",
                           "SpeedButton_Upload", "SpeedButton_Read",
                           "SpeedButton_PRG",    "SpeedButton_SET",
                           "Shape_Melvo",        "Label_Melvo",
                           "Panel_File",         "Panel_DriverList",
                           "ComboBoxEx_Driver",  "BitBtn_vsIcon",
                           "BitBtn_vsList",      "BitBtn_vsReport",
                           "ListView_FileList",  "Panel_Status",
                           "CGauge_Koder"}) {
    // Find returns null for a missing name, so each absent control fails on its own, with its name
    // in the message.
    EXPECT_NE(Find<QWidget>(name), nullptr) << name;
  }

  struct LabelText {
    const char* name;
    const char* text;
  };
  // Label_Date starts as an underscore placeholder and is hidden, as the next check after the loop
  // confirms.
  const LabelText labels[] = {
      {"Label_Cmd", kIdleCmd},
      {"Label_Hint", kIdleHint},
      {"Label_Info", "Файл:"},
      {"Label_FileName", "Не выбран!"},
      {"Label_Path", "Расположение файла"},
      {"Label_Date", "______________________________"},
      {"Label_Melvo", "Настройка РП Zarvel"},
  };
  for (const LabelText& l : labels) EXPECT_EQ(Text(l.name), l.text) << l.name;
  EXPECT_TRUE(Find<QLabel>("Label_Date")->isHidden());

  EXPECT_EQ(Find<QAbstractButton>("SpeedButton_Upload")->toolTip(), "ОБНОВИТЬ");
  EXPECT_EQ(Find<QAbstractButton>("SpeedButton_Read")->toolTip(), "СКАЧАТЬ");
  EXPECT_EQ(Find<QAbstractButton>("SpeedButton_PRG")->text(), "ПРОГРАММА");
  EXPECT_EQ(Find<QAbstractButton>("SpeedButton_SET")->text(), "НАСТРОЙКИ");
  // Only SpeedButton_PRG starts checked; both transfer buttons start raised.
  EXPECT_FALSE(Checked("SpeedButton_Upload"));
  EXPECT_FALSE(Checked("SpeedButton_Read"));
  EXPECT_TRUE(Checked("SpeedButton_PRG"));
  EXPECT_FALSE(Checked("SpeedButton_SET"));
  // Designed sizes of the fixed controls.
  struct ControlSize {
    const char* name;
    QSize size;
  };
  const ControlSize sizes[] = {
      {"SpeedButton_Upload", {54, 54}}, {"SpeedButton_Read", {54, 54}},
      {"Label_Hint", {288, 29}},        {"Shape_Melvo", {150, 21}},
      {"BitBtn_vsIcon", {25, 25}},      {"BitBtn_vsList", {25, 25}},
      {"BitBtn_vsReport", {25, 25}},
  };
  for (const ControlSize& c : sizes)
    EXPECT_EQ(Find<QWidget>(c.name)->size(), c.size) << c.name;
  EXPECT_TRUE(Find<QLabel>("Label_Hint")->wordWrap());
  EXPECT_EQ(Find<QWidget>("Panel_Main")->height(), 116);
  EXPECT_EQ(Find<QWidget>("Panel_DriverList")->height(), 33);
  EXPECT_EQ(Find<QWidget>("Panel_Status")->height(), 23);
  // The details view: four visible columns, "Имя" sized to its entries.
  QTreeView* report = List()->Report();
  // The model has at least six columns: the first four are visible and carry these headers, while
  // columns 4 and 5 stay hidden.
  const QAbstractItemModel* model = report->model();
  const char* headers[] = {"Имя", "Дата", "Размер", "Описание"};
  for (int c = 0; c < 4; ++c) {
    EXPECT_EQ(model->headerData(c, Qt::Horizontal).toString().toStdString(),
              headers[c]);
    EXPECT_FALSE(report->isColumnHidden(c)) << c;
  }
  EXPECT_TRUE(report->isColumnHidden(4));
  EXPECT_TRUE(report->isColumnHidden(5));
  // Only bounds are checked for column 0, while columns 1 to 3 have exact widths.
  EXPECT_GE(report->columnWidth(0), 100);
  EXPECT_LE(report->columnWidth(0), 500);
  EXPECT_EQ(report->columnWidth(1), 120);
  EXPECT_EQ(report->columnWidth(2), 80);
  EXPECT_EQ(report->columnWidth(3), 200);

  EXPECT_TRUE(Find<QWidget>("Panel_Status")->isHidden());
  EXPECT_FALSE(w.StatusPanelVisible());
  EXPECT_TRUE(w.SettingsLinkEnabled());
  // The search timer exists from construction but stays stopped until a transfer button arms it.
  // It ticks once every 1000 ms.
  auto* timer = Find<QTimer>("Timer_FindZarvel");
  ASSERT_NE(timer, nullptr);
  EXPECT_FALSE(timer->isActive());
  EXPECT_EQ(timer->interval(), 1000);
}

// First start: no settings file, details view, the start folder; closing
// writes both keys.
TEST_F(MainWindowTest, FirstStartWithoutSettingsFileWritesDefaultsAtClose) {
  // Open writes no settings file, so the window takes start_dir_ as both its start and its work
  // folder, and it shows the report view.
  TForm_PU_Main& w = Open();
  EXPECT_EQ(w.StartDir(), start_dir_);
  EXPECT_EQ(w.WorkDir(), start_dir_);
  EXPECT_EQ(List()->Style(), ViewStyle::kReport);
  ASSERT_FALSE(std::filesystem::exists(IniPath()));

  // The settings file does not exist before close, so the defaults are written at close and not at
  // start.
  EXPECT_TRUE(w.close());
  const AppSettings saved = ReadSettingsFile(IniPath(), "unused");
  // The report view is stored as 3, the same number OpenIn writes by default.
  EXPECT_EQ(saved.view_style, 3);
  EXPECT_EQ(saved.work_dir, start_dir_);
  const std::vector<std::uint8_t> bytes = ReadBytes(IniPath());
  const std::string text(bytes.begin(), bytes.end());
  // The raw bytes are searched as well, so the section and key names are checked as written, not
  // only as parsed.
  EXPECT_NE(text.find("[Настройки]"), std::string::npos);
  EXPECT_NE(text.find("Вид списка файлов=3"), std::string::npos);
  EXPECT_TRUE(errors_.empty());
}

TEST_F(MainWindowTest, ViewStyleFromSettingsFileAndWrittenBack) {
  struct Case {
    // The number in the file, the view the window shows for it, and the number saved back at
    // close.
    int stored;
    ViewStyle shown;
    int written;
  };
  // Only 0, 2 and 3 are kept. Any other value, here 1, 7 or -1, shows the report view and is saved
  // as 3, so a bad value is replaced at the first close.
  const Case cases[] = {
      {0, ViewStyle::kIcon, 0},   {2, ViewStyle::kList, 2},
      {3, ViewStyle::kReport, 3}, {1, ViewStyle::kReport, 3},
      {7, ViewStyle::kReport, 3}, {-1, ViewStyle::kReport, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // OpenIn rewrites the settings file on each pass, so the previous case's saved value cannot
    // carry over.
    TForm_PU_Main& w = OpenIn(ExamplesDir(), c.stored);
    EXPECT_EQ(w.WorkDir(), ExamplesDir());
    EXPECT_EQ(List()->Style(), c.shown);
    w.close();
    const AppSettings saved = ReadSettingsFile(IniPath(), "unused");
    EXPECT_EQ(saved.view_style, c.written);
    EXPECT_EQ(saved.work_dir, ExamplesDir());
    // Drops the closed window before the next case builds another.
    window_.reset();
  }
}

// Each view button switches the list to its own page, and the last style picked, list, is saved as
// 2.
TEST_F(MainWindowTest, ViewButtonsSwitchTheListAndTheStyleIsSaved) {
  OpenIn(ExamplesDir());
  Click("BitBtn_vsIcon");
  EXPECT_EQ(List()->Style(), ViewStyle::kIcon);
  // The list is stacked: each style has its own widget page, and currentWidget tells which one is
  // showing.
  EXPECT_EQ(List()->currentWidget(), List()->Icons());
  Click("BitBtn_vsReport");
  EXPECT_EQ(List()->currentWidget(), List()->Report());
  Click("BitBtn_vsList");
  EXPECT_EQ(List()->Style(), ViewStyle::kList);
  window_->close();
  EXPECT_EQ(ReadSettingsFile(IniPath(), "").view_style, 2);
}

TEST_F(MainWindowTest, VanishedFolderFallsBackToRootAndRootIsSaved) {
  // The folder named in the settings file was never created. The window falls back to "/", which
  // is also the only volume the fixture reports.
  TForm_PU_Main& w = OpenIn(start_dir_ + "/gone");
  EXPECT_EQ(w.WorkDir(), "/");
  EXPECT_GE(RowOf("tmp"), 0);  // the root is what the list shows
  w.close();
  EXPECT_EQ(ReadSettingsFile(IniPath(), "").work_dir, "/");
}

// With no file selected, ОБНОВИТЬ shows the write-error texts, springs back up and leaves the
// timer off.
TEST_F(MainWindowTest, UploadWithoutFileSpringsBackWithItsTexts) {
  TForm_PU_Main& w = Open();
  Click("SpeedButton_Upload");
  EXPECT_EQ(w.Cmd(), "Ошибка записи!");
  EXPECT_EQ(w.Hint(),
            "Загрзука невозможна, файл для загрузки не выбран. Щелкните два "
            "раза мышкой на нужный файл.");
  EXPECT_FALSE(w.UploadDown());
  EXPECT_FALSE(w.TimerEnabled());
}

TEST_F(MainWindowTest, UploadArmsTheSearchAndRaisingItCancels) {
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  // DoubleClick selects the row and runs the list's double-click handler, which makes this the
  // file to upload.
  DoubleClick("F149_m1.9v_prog.zarvel");
  // A nonzero counter is planted first, so the check below shows that arming resets it to 0.
  w.SetSearchSeconds(42);
  Click("SpeedButton_Upload");
  EXPECT_TRUE(w.UploadDown());
  EXPECT_EQ(w.Cmd(), kSearchCmd);
  EXPECT_EQ(w.Hint(), kSearchHint);
  EXPECT_EQ(w.SearchSeconds(), 0);
  EXPECT_TRUE(w.TimerEnabled());

  // A second click raises the checked button: the timer stops, and the ready texts return because
  // a file is still selected.
  Click("SpeedButton_Upload");
  EXPECT_FALSE(w.UploadDown());
  EXPECT_EQ(w.Cmd(), kReadyCmd);
  EXPECT_EQ(w.Hint(), kReadyHint);
  EXPECT_FALSE(w.TimerEnabled());
}

// СКАЧАТЬ needs no file; raising it stops the shared search and raises
// ОБНОВИТЬ too, with the design texts even though a file is selected.
TEST_F(MainWindowTest, ReadArmsWithoutFileAndRaisingItRaisesUploadToo) {
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  // No file is chosen yet, and the search still arms.
  Click("SpeedButton_Read");
  EXPECT_TRUE(w.ReadDown());
  EXPECT_EQ(w.Cmd(), kSearchCmd);
  EXPECT_EQ(w.Hint(), kSearchHint);
  EXPECT_TRUE(w.TimerEnabled());
  Click("SpeedButton_Read");
  EXPECT_FALSE(w.TimerEnabled());

  // From here both buttons are down at once and share the single timer.
  DoubleClick("F149_m1.9v_prog.zarvel");
  Click("SpeedButton_Upload");
  Click("SpeedButton_Read");
  EXPECT_TRUE(w.UploadDown());
  EXPECT_TRUE(w.ReadDown());
  Click("SpeedButton_Read");
  EXPECT_FALSE(w.ReadDown());
  EXPECT_FALSE(w.UploadDown());
  EXPECT_FALSE(w.TimerEnabled());
  EXPECT_EQ(w.Cmd(), kIdleCmd);
  EXPECT_EQ(w.Hint(), kIdleHint);
}

TEST_F(MainWindowTest, SettingsLinkCancelsAnArmedSearchThenOpensTheDialog) {
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  DoubleClick("F149_m1.9v_prog.zarvel");
  Click("SpeedButton_Upload");
  Click("SpeedButton_Read");
  // Called directly instead of through a mouse event. settings_dialogs_ counts calls to the
  // recorder installed by Deps.
  w.Label_MelvoClick();
  EXPECT_EQ(settings_dialogs_, 1);
  EXPECT_FALSE(w.TimerEnabled());
  EXPECT_FALSE(w.UploadDown());
  EXPECT_TRUE(w.ReadDown());  // stays down with the timer off
  EXPECT_EQ(w.Cmd(), kReadyCmd);
  EXPECT_EQ(w.Hint(), kReadyHint);

  // Without a search the texts stay as they are.
  w.SetCmd("x");
  // With no search running, the dialog opens and Cmd keeps the "x" set just before.
  w.Label_MelvoClick();
  EXPECT_EQ(settings_dialogs_, 2);
  EXPECT_EQ(w.Cmd(), "x");

  // A disabled link (a job runs) opens nothing.
  w.SetSettingsLinkEnabled(false);
  // With the link disabled, the click must not reach the recorder, so the count stays at 2.
  w.Label_MelvoClick();
  EXPECT_EQ(settings_dialogs_, 2);
}

// The idle link is a black fill, a silver frame and white text. Entering turns the fill silver and
// the text black, and leaving restores the idle colours.
TEST_F(MainWindowTest, HoverColoursOfTheSettingsLink) {
  TForm_PU_Main& w = Open();
  auto* shape = Find<MelvoShape>("Shape_Melvo");
  auto* label = Find<MelvoLabel>("Label_Melvo");
  const QColor silver(0xC0, 0xC0, 0xC0);
  EXPECT_EQ(shape->Fill(), QColor(Qt::black));
  EXPECT_EQ(shape->Frame(), silver);
  EXPECT_EQ(label->TextColor(), QColor(Qt::white));

  w.Label_MelvoMouseEnter();
  EXPECT_EQ(shape->Fill(), silver);
  EXPECT_EQ(shape->Frame(), silver);
  EXPECT_EQ(label->TextColor(), QColor(Qt::black));
  w.Label_MelvoMouseLeave();
  EXPECT_EQ(shape->Fill(), QColor(Qt::black));
  EXPECT_EQ(label->TextColor(), QColor(Qt::white));

  // The shape's leave handler restores the same colours as the label's, even after entering
  // through the label.
  w.Label_MelvoMouseEnter();
  w.Shape_MelvoMouseLeave();
  EXPECT_EQ(shape->Fill(), QColor(Qt::black));
  EXPECT_EQ(shape->Frame(), silver);
  EXPECT_EQ(label->TextColor(), QColor(Qt::white));
}

// A programming run that ended on a failure runs no finishing step: the
// strip stays up and the link disabled. Raising ОБНОВИТЬ then clears both,
// or the settings dialog would stay out of reach.
TEST_F(MainWindowTest, RaisingUploadAfterAFailedRunHidesStripAndEnablesLink) {
  // Builds by hand the state a failed run leaves: timer off, strip shown, gauge part-way with a
  // raised maximum, link disabled, an error text.
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  DoubleClick("F149_m1.9v_prog.zarvel");
  Click("SpeedButton_Upload");
  // What the failed run left behind.
  w.SetTimerEnabled(false);
  w.SetStatusPanelVisible(true);
  w.SetGaugeMax(234);
  w.SetGauge(17);
  w.SetSettingsLinkEnabled(false);
  w.SetCmd("Ошибка стирания");

  // Raising ОБНОВИТЬ here must undo all of that state, not only stop the search.
  Click("SpeedButton_Upload");
  EXPECT_FALSE(w.UploadDown());
  EXPECT_FALSE(w.StatusPanelVisible());
  EXPECT_TRUE(w.SettingsLinkEnabled());
  EXPECT_EQ(w.Gauge(), 0);
  // The maximum of 234 set above goes back to 100 when the gauge is reset.
  EXPECT_EQ(Find<QProgressBar>("CGauge_Koder")->maximum(), 100);
  EXPECT_EQ(w.Cmd(), kReadyCmd);
  // The dialog now opens, so the count goes from 0 to 1.
  w.Label_MelvoClick();
  EXPECT_EQ(settings_dialogs_, 1);
}

// The setters a running job calls each show on their control at once.
TEST_F(MainWindowTest, WorkerFacingMembersShowOnTheControls) {
  TForm_PU_Main& w = Open();
  w.SetStatusPanelVisible(true);
  EXPECT_FALSE(Find<QWidget>("Panel_Status")->isHidden());
  // With a maximum of 234, a value of 100 reads back as 100, so Gauge returns the raw value and
  // not a percentage.
  w.SetGaugeMax(234);
  w.SetGauge(100);
  EXPECT_EQ(Find<QProgressBar>("CGauge_Koder")->value(), 100);
  EXPECT_EQ(w.Gauge(), 100);
  w.SetHint("Поиск БОИ Zarvel...\n00:01");
  EXPECT_EQ(Text("Label_Hint"), "Поиск БОИ Zarvel...\n00:01");
  w.SetSettingsLinkEnabled(false);
  EXPECT_FALSE(Find<QWidget>("Label_Melvo")->isEnabled());
  w.SetReadDown(true);
  EXPECT_TRUE(Checked("SpeedButton_Read"));
  Click("SpeedButton_SET");
  // Clicking SpeedButton_SET makes SettingsSelected true.
  EXPECT_TRUE(w.SettingsSelected());
  Click("SpeedButton_PRG");
  EXPECT_FALSE(w.ProgramSelected());
  // ShowErrorMessage goes through the error_box recorder, so no box appears and the text is
  // recorded.
  w.ShowErrorMessage("Ошибка");
  EXPECT_EQ(errors_, std::vector<std::string>{"Ошибка"});
}

// The error box is titled with the application's title.
TEST_F(MainWindowTest, ErrorBoxCarriesTheApplicationTitle) {
  MainWindowDeps deps = Deps();
  // With error_box cleared, the window shows a real QMessageBox.
  deps.error_box = nullptr;
  window_ = std::make_unique<TForm_PU_Main>(deps);
  QString title, text;
  // A zero-delay timer fires inside the modal box's own event loop. It reads the title and text,
  // then closes the box with Ok; without it, ShowErrorMessage would block the test.
  QTimer::singleShot(0, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* box = qobject_cast<QMessageBox*>(widget)) {
        title = box->windowTitle();
        text = box->text();
        box->done(QMessageBox::Ok);
      }
    }
  });
  window_->ShowErrorMessage("Не удалось записать файл x: нет места на диске");
  EXPECT_EQ(title.toStdString(), "Обновление ПО");
  EXPECT_EQ(text.toStdString(),
            "Не удалось записать файл x: нет места на диске");
}

}  // namespace
}  // namespace tavlin::testing
