// Pictures of the main window (idle, searching, uploading, finished, long
// names) and of the settings dialog (connected, long Cyrillic values),
// drawn offscreen with the program's fonts and translation. They go to
// $TAVLIN_SCREENSHOT_DIR (scripts/screenshots sets build/screenshots/), or
// to a temporary folder that is removed, so the test also checks that every
// picture can be drawn.
#include <QCoreApplication>
#include <QPixmap>
#include <QPushButton>
#include <cstdlib>
#include <filesystem>

#include "app/gui/qt_russian.h"
#include "emulator/running_unit.h"
#include "settings/endpoint_serial_port.h"
#include "settings/gui/tform_boizarvel.h"
#include "tests/app/window_fixture.h"

namespace tavlin::testing {
namespace {

// Adds the Russian Qt translation and an output folder to the window fixture; Save grabs a widget
// into a PNG file there.
class ScreenshotTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    LoadQtRussian(TestApplication());
    const char* dir = std::getenv("TAVLIN_SCREENSHOT_DIR");
    // When the variable is unset, the pictures go under start_dir_, which TearDown removes
    // together with them.
    out_dir_ = dir != nullptr ? dir : start_dir_ + "/shots";
    std::filesystem::create_directories(out_dir_);
  }

  void Save(QWidget& widget, const char* name) {
    // A few rounds of events let pending layout and painting run before the grab.
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    const QPixmap picture = widget.grab();
    // A failed ASSERT returns from Save only, so the test goes on to its next picture.
    ASSERT_FALSE(picture.isNull()) << name;
    const std::string path = out_dir_ + "/" + name + ".png";
    EXPECT_TRUE(picture.save(QString::fromStdString(path))) << path;
  }

  std::string out_dir_;
};

TEST_F(ScreenshotTest, MainWindowThroughAnUpload) {
  // Uses the window's own threads, so the upload runs in the background and the window can be
  // caught part-way.
  launcher_in_place_ = false;
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  w.show();
  Save(w, "main_idle");

  DoubleClick("F149_m1.10v_prog_set.zarvel");
  // With no bridge present, three timer ticks leave the search texts and their counter on screen.
  bridges_->SetPresent(false);
  Click("SpeedButton_Upload");
  for (int i = 0; i < 3; ++i) w.Timer_FindZarvelTimer();
  Save(w, "main_searching");

  bridges_->SetPresent(true);
  // With the bridge present, the next tick starts the job.
  w.Timer_FindZarvelTimer();
  // Events are pumped in 5 ms slices until the gauge reaches 40 or no job is left running. The
  // 200000 rounds bound the wait.
  for (int i = 0; i < 200000 && w.RunningJobs() > 0 && w.Gauge() < 40; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Save(w, "main_uploading");

  // Pumps events until no job is left running, with the same bound.
  for (int i = 0; i < 200000 && w.RunningJobs() > 0; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  Save(w, "main_finished");
}

TEST_F(ScreenshotTest, MainWindowWithLongNames) {
  const std::string folder = start_dir_ +
                             "/Прошивки БОИ Zarvel для кранов автомобильных" +
                             "/Заводские настройки серии 2024 года выпуска";
  std::filesystem::create_directories(folder);
  const std::vector<std::uint8_t> file =
      ReadBytes(ExamplesDir() + "/F149_m1.10v_prog_set.zarvel");
  const std::string stem = "F149_m1.10v_кран_КС-55732_заводской_номер_4660";
  for (const char* suffix : {"_prog", "_prog_set"})
    WriteBytes(folder + "/" + stem + suffix + ".zarvel", file);
  TForm_PU_Main& w = OpenIn(folder);
  w.show();
  DoubleClick(stem + "_prog_set.zarvel");
  Save(w, "main_long_names");
}

TEST_F(ScreenshotTest, SettingsDialogConnectedWithLongCyrillicValues) {
  RunningUnit unit;
  CraneIdentRecord crane = unit.crane_ident();
  crane.make = "КС-55732-ЗАВОД";
  crane.maker = "Галичский автокрановый завод, Кострома";
  crane.organisation = "Сервисный центр Северо-Западного региона";
  ASSERT_TRUE(unit.SetCraneIdent(crane));
  // The dialog reads the emulated unit through an endpoint port on the fixture clock, and the
  // lambda gives it a fixed local time.
  TForm_BOIZarvel dialog(std::make_unique<EndpointPortSource>(unit, clock_),
                         clock_,
                         [] { return LocalDateTime{2024, 6, 1, 7, 30, 5}; });
  dialog.show();
  dialog.findChild<QPushButton*>("SButton_Connect")->click();
  // One timer tick after Connect fills the dialog from the unit before the grab.
  dialog.Timer_BOIZarvelTimer();
  Save(dialog, "settings_connected");
  dialog.hide();
}

}  // namespace
}  // namespace tavlin::testing
