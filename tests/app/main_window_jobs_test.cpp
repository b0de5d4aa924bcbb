// Jobs through the window: the search tick, uploads and read-outs into the
// emulated unit on a virtual clock, the real worker thread with the Qt
// synchronizer, and closing the window while a worker runs.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QTimer>
#include <chrono>

#include "app/core/settings_file.h"
#include "tests/app/window_fixture.h"

namespace tavlin::testing {
namespace {

// What a programming run's finishing step leaves (the unplug texts come
// first and stay for two seconds of the clock).
constexpr const char* kDoneCmd = "Файл открыт";
constexpr const char* kDoneHint =
    "Для прошивки БОИ Zarvel нажмите кнопку \"ОБНОВИТЬ\".";

using JobWindowTest = WindowTest;

// Runs queued events until `done` holds; the worker runs at full speed on a
// virtual clock, so this ends within moments. The bound against a hang is a
// time on the real clock, generous enough for a slow machine or a race
// checker's build: a count of event-loop calls says nothing about time.
template <class Done>
bool PumpUntil(Done done) {
  constexpr auto kLimit = std::chrono::minutes(3);
  const auto deadline = std::chrono::steady_clock::now() + kLimit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return done();
}

TEST_F(JobWindowTest, SearchCounterShowsMinutesAndSecondsWhileNoUnitAnswers) {
  bridges_->SetPresent(false);
  TForm_PU_Main& w = Open();
  Click("SpeedButton_Read");
  struct Case {
    int before;  // SearchSeconds before the tick
    const char* shown;
  };
  const Case cases[] = {{0, "00:01"},
                        {1, "00:02"},
                        {60, "01:01"},
                        {599, "10:00"},
                        {5999, "100:00"}};
  for (const Case& c : cases) {
    w.SetSearchSeconds(c.before);
    w.Timer_FindZarvelTimer();
    EXPECT_EQ(w.Hint(), std::string("Поиск БОИ Zarvel...\n") + c.shown);
    EXPECT_EQ(Text("Label_Hint"), w.Hint());
    EXPECT_TRUE(w.TimerEnabled()) << "the search goes on";
    EXPECT_EQ(w.Cmd(), "Подключение БОИ...");
  }
}

// A whole upload runs inside one tick with in-place workers: the unit ends
// up holding the file, and the window is back at rest.
TEST_F(JobWindowTest, FullUploadsThroughTheTimerHandler) {
  struct Case {
    const char* file;
    UnitKind kind;
  };
  const Case cases[] = {{"F149_m1.10v_prog_set.zarvel", kKindF149},
                        {"F2419_m2.1v_prog_set.zarvel", kKindF2419}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    UseUnit(c.kind);
    TForm_PU_Main& w = OpenIn(ExamplesDir());
    DoubleClick(c.file);
    ASSERT_TRUE(w.ProgramSelected());
    ASSERT_TRUE(w.SettingsSelected());
    Click("SpeedButton_Upload");
    ASSERT_TRUE(w.TimerEnabled());
    w.Timer_FindZarvelTimer();

    EXPECT_EQ(w.Cmd(), kDoneCmd);
    EXPECT_EQ(w.Hint(), kDoneHint);
    EXPECT_FALSE(w.StatusPanelVisible());
    EXPECT_TRUE(w.SettingsLinkEnabled());
    EXPECT_FALSE(w.UploadDown());
    EXPECT_FALSE(w.TimerEnabled());
    EXPECT_EQ(w.CurrentKind(), c.kind);

    const std::vector<std::uint8_t> file =
        ReadBytes(ExamplesDir() + "/" + c.file);
    const KindLayout& layout = *LayoutOf(c.kind);
    const std::vector<std::uint8_t> program(
        file.begin() + kHeaderSize, file.begin() + layout.SettingsOffset());
    EXPECT_TRUE(bridges_->unit().ProgramArea() == program);
    // F149 writes its settings in 16 blocks of 121 bytes from address 10;
    // F2419 the whole area.
    const std::size_t first = c.kind == kKindF149 ? 10 : 0;
    const std::size_t last = c.kind == kKindF149 ? 10 + 16 * 121 : 2048;
    const auto& unit_settings = bridges_->unit().settings();
    EXPECT_TRUE(std::equal(unit_settings.begin() + first,
                           unit_settings.begin() + last,
                           file.begin() + layout.SettingsOffset() + first));
    EXPECT_FALSE(bridges_->AnyOpen());
    window_.reset();
  }
}

// The window's own Timer_FindZarvel drives the search: ticks come from the
// event loop (its interval cut to 1 ms here, so no real second passes),
// count while the unit is away, and start the job once it answers.
TEST_F(JobWindowTest, TheSearchTimerTicksByItselfUntilTheUnitAnswers) {
  bridges_->SetPresent(false);
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  auto* timer = Find<QTimer>("Timer_FindZarvel");
  ASSERT_NE(timer, nullptr);
  timer->setInterval(1);
  DoubleClick("F149_m1.10v_prog_set.zarvel");
  Click("SpeedButton_Upload");
  ASSERT_TRUE(PumpUntil([&] { return w.SearchSeconds() >= 3; }));
  EXPECT_EQ(w.Hint(), "Поиск БОИ Zarvel...\n00:03");
  EXPECT_TRUE(w.UploadDown());

  bridges_->SetPresent(true);
  ASSERT_TRUE(PumpUntil([&] { return !w.UploadDown(); }));
  EXPECT_EQ(w.Cmd(), kDoneCmd);
  EXPECT_EQ(w.Hint(), kDoneHint);
  EXPECT_FALSE(timer->isActive());
  EXPECT_FALSE(bridges_->AnyOpen());
}

// An F2419 file offered to an F149 unit: the attempt fails with the kind
// texts and the search stays armed.
TEST_F(JobWindowTest, FileOfTheOtherKindKeepsSearching) {
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  DoubleClick("F2419_m2.0v_prog.zarvel");
  Click("SpeedButton_Upload");
  w.Timer_FindZarvelTimer();
  EXPECT_EQ(w.Cmd(), "Ошибка подключения...");
  EXPECT_EQ(w.Hint(), "Несоответствие версии загрузчика программе.");
  EXPECT_TRUE(w.UploadDown());
  EXPECT_TRUE(w.TimerEnabled());
  EXPECT_TRUE(w.SettingsLinkEnabled());
}

TEST_F(JobWindowTest, ReadOutSavesTheChosenFileAndRefreshesTheList) {
  const std::string out = start_dir_ + "/readout.zarvel";
  save_answer_ = out;
  TForm_PU_Main& w = OpenIn(start_dir_);
  Click("SpeedButton_SET");  // program and settings
  Click("SpeedButton_Read");
  w.Timer_FindZarvelTimer();

  EXPECT_EQ(save_folders_, std::vector<std::string>{start_dir_});
  EXPECT_EQ(ReadBytes(out).size(), kF149Layout.FullFileSize());
  EXPECT_GE(RowOf("readout.zarvel"), 0) << "the list was refreshed";
  EXPECT_FALSE(w.ReadDown());
  EXPECT_FALSE(w.StatusPanelVisible());
  EXPECT_TRUE(w.SettingsLinkEnabled());
  EXPECT_EQ(w.Cmd(), "Файл не выбран!");
}

TEST_F(JobWindowTest, CancelledSaveDialogWritesNothing) {
  save_answer_ = std::nullopt;
  TForm_PU_Main& w = OpenIn(start_dir_);
  Click("SpeedButton_Read");
  w.Timer_FindZarvelTimer();
  EXPECT_EQ(save_folders_.size(), 1u);
  EXPECT_EQ(Captions(), std::vector<std::string>{".."});
  EXPECT_FALSE(w.ReadDown());
  EXPECT_TRUE(w.SettingsLinkEnabled());
  EXPECT_TRUE(errors_.empty());
}

// The production set-up: the worker on a thread of its own, every window
// change handed over through the Qt synchronizer while events flow.
TEST_F(JobWindowTest, UploadOnAWorkerThreadThroughTheQtSynchronizer) {
  launcher_in_place_ = false;
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  DoubleClick("F149_m1.9v_prog.zarvel");
  Click("SpeedButton_Upload");
  w.Timer_FindZarvelTimer();
  EXPECT_FALSE(w.SettingsLinkEnabled()) << "disabled while the job runs";
  ASSERT_TRUE(PumpUntil([&] { return w.RunningJobs() == 0; }));
  QCoreApplication::processEvents();

  EXPECT_EQ(w.Cmd(), kDoneCmd);
  EXPECT_FALSE(w.UploadDown());
  EXPECT_FALSE(w.StatusPanelVisible());
  EXPECT_TRUE(w.SettingsLinkEnabled());
  const std::vector<std::uint8_t> file =
      ReadBytes(ExamplesDir() + "/F149_m1.9v_prog.zarvel");
  std::lock_guard<std::mutex> lock(bridges_->lock());
  EXPECT_TRUE(
      bridges_->unit().ProgramArea() ==
      std::vector<std::uint8_t>(file.begin() + kHeaderSize, file.end()));
}

// Closing while a worker waits for its first step: the operator is asked;
// "no" keeps everything going, "yes" ends the worker, drops its steps,
// writes the settings and closes with no thread left.
TEST_F(JobWindowTest, ClosingWhileAJobRunsAsksAndEndsTheWorkerCleanly) {
  launcher_in_place_ = false;
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  DoubleClick("F149_m1.10v_prog_set.zarvel");
  Click("SpeedButton_Upload");
  w.Timer_FindZarvelTimer();
  // No events have been processed: the worker is blocked on its first step.
  ASSERT_EQ(w.RunningJobs(), 1);

  std::filesystem::remove(IniPath());
  close_answer_ = false;
  EXPECT_FALSE(w.close());
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0],
            "Идёт обмен с БОИ. Если закрыть программу сейчас, БОИ может "
            "остаться без рабочей программы. Закрыть?");
  EXPECT_EQ(w.RunningJobs(), 1);
  EXPECT_FALSE(std::filesystem::exists(IniPath())) << "not closed yet";

  close_answer_ = true;
  const std::string cmd_before = w.Cmd();
  EXPECT_TRUE(w.close());
  EXPECT_EQ(questions_.size(), 2u);
  EXPECT_EQ(w.RunningJobs(), 0);
  EXPECT_FALSE(bridges_->AnyOpen());
  EXPECT_EQ(w.Cmd(), cmd_before) << "no dropped step reached the window";
  EXPECT_EQ(ReadSettingsFile(IniPath(), "").work_dir, ExamplesDir());
  window_.reset();  // destroyed with no worker holding it
}

}  // namespace
}  // namespace tavlin::testing
