/*
 * Drives the F149 programming thread against a simulated unit and checks what reaches the unit,
 * which frames go out with which time-outs, and what the window shows. Each test builds a
 * WorkerRig for the F149 kind, arms the window through Arm with an image and the PRG and SET
 * button states, then runs TWritePRG_149, either with rig.Run or by constructing it and calling
 * Execute. Faults are set on the rig before the run, mostly by overriding the unit's reply to one
 * numbered frame of a command. The virtual clock lets the tests check pauses exactly. A replaced
 * synchronizer, window or before_close hook observes the run from inside.
 */
#include "program/twriteprg_149.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/program/upload_outcome.h"
#include "tests/support/worker_rig.h"

namespace tavlin {
namespace {

using testing::ArmUpload;
using testing::CheckUploadOutcome;
using testing::Contains;
using testing::MakeImage;
using testing::UploadOutcome;
using testing::WorkerRig;

// The hint the window ends on after a completed run. It is the last entry of the hint history in
// the full-upload test and the last event of the success tail.
constexpr const char* kIdleHint =
    "Для прошивки БОИ Zarvel нажмите кнопку \"ОБНОВИТЬ\".";

// Fixes the unit kind to F149, so each test chooses only the image and whether PRG and SET are
// down.
void Arm(WorkerRig& rig, const FirmwareImage& image, bool prg, bool set) {
  ArmUpload(rig, image, kKindF149, prg, set);
}

TEST(TWritePRG149, FullUploadWritesTheUnitAndFinishes) {
  WorkerRig rig(kKindF149);
  const FirmwareImage image = MakeImage(kF149Layout, true, true);
  // Copied before the run, so the settings bytes that are not sent can be compared with what the
  // unit held beforehand.
  const std::vector<std::uint8_t> unit_settings = rig.unit.settings();
  Arm(rig, image, true, true);
  rig.Run<TWritePRG_149>();

  // The unit holds the program area at 0x1000..0xF9FF.
  for (std::size_t a = 0x1000; a < 0xFA00; ++a) {
    // Program bytes start at image byte 8, so unit address a is image[8 + a - 0x1000]. For
    // example, 0x1000 is image[8] and 0xF9FF is image[59911].
    ASSERT_EQ(rig.unit.program()[a], image[8 + a - 0x1000]) << std::hex << a;
  }
  // Settings bytes 10..1945 are sent; 0..9 and 1946.. stay the unit's own.
  for (std::size_t i = 0; i < kSettingsAreaSize; ++i) {
    // The settings start at image byte 59912, which is 8 plus the 0xEA00 (59904) program bytes.
    // The sent range 10..1945 is 1936 bytes, which over the 16 settings blocks is 121 bytes each.
    const bool sent = i >= 10 && i <= 1945;
    ASSERT_EQ(rig.unit.settings()[i],
              sent ? image[59912 + i] : unit_settings[i])
        << i;
  }
  // 605 writes after the handshake: 119 erases, one erase check, 468 program blocks, 16 settings
  // blocks and the closing command. 468 blocks over 59904 program bytes is 128 bytes per block.
  EXPECT_EQ(rig.link->WritesAfterHandshake(), 119u + 1 + 468 + 16 + 1);
  EXPECT_TRUE(rig.link->LastWriteIsClosing());
  // The long time-outs from the first erase on, the settings included.
  for (std::uint8_t command : {0x2E, 0x26, 0x28, 0x34}) {
    // Every frame of the erase, check, program and settings commands carries the 12000 ms read and
    // write time-outs.
    for (const auto* w : rig.link->WritesOf(command)) {
      EXPECT_EQ(w->read_timeout_ms, 12000u) << int(command);
      EXPECT_EQ(w->write_timeout_ms, 12000u) << int(command);
    }
  }
  // The bridge is opened exactly once and is closed again by the end of the run.
  EXPECT_EQ(rig.link->opens, 1);
  EXPECT_FALSE(rig.link->open);

  // The command line goes from the programming text to the unplug request and then to the idle
  // text, with nothing in between.
  EXPECT_EQ(rig.window.cmd_history,
            (std::vector<std::string>{"Прошивка БОИ...", "Отключите USB!",
                                      "Файл открыт"}));
  EXPECT_TRUE(Contains(rig.window.hint_history,
                       "Отключите USB кабель и перезагрузите БОИ Zarvel при "
                       "необходимости."));
  EXPECT_EQ(rig.window.hint, kIdleHint);
  EXPECT_FALSE(rig.window.status_panel);
  EXPECT_TRUE(rig.window.settings_link);
  EXPECT_FALSE(rig.window.upload_down);
  // One hint per phase in run order, then the unplug hint and finally the idle hint.
  EXPECT_EQ(rig.window.hint_history,
            (std::vector<std::string>{
                "Стирание памяти...", "Проверка стирания...",
                "Запись программы...", "Запись настройки...",
                "Отключите USB кабель и перезагрузите БОИ Zarvel при "
                "необходимости.",
                kIdleHint}));
  // The unplug request stays for 2 s (besides the 5 ms reset pause of the
  // opening and the 100 ms check poll).
  EXPECT_EQ(rig.clock.NowMs(), 5u + 100u + 2000u);
}

TEST(TWritePRG149, GaugeSequenceOfAFullRun) {
  WorkerRig rig(kKindF149);
  Arm(rig, MakeImage(kF149Layout, true, true), true, true);
  rig.Run<TWritePRG_149>();

  // The gauge values in the order the window received them. A value is recorded only when it
  // changes, so each phase restarts from 0.
  std::vector<int> expected{0};                          // ShowStart
  for (int p = 1; p <= 100; ++p) expected.push_back(p);  // 116 erases
  expected.push_back(0);                                 // check starts
  expected.push_back(1);                                 // its one poll
  expected.push_back(0);                                 // program blocks
  for (int p = 1; p <= 100; ++p) expected.push_back(p);
  expected.push_back(0);  // settings blocks
  // These 15 values match k * 100 / 15 truncated for k = 1..15. For example, 100 / 15 gives 6 and
  // 400 / 15 gives 26.
  for (int p : {6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100})
    expected.push_back(p);
  expected.push_back(0);  // ShowFinish
  EXPECT_EQ(rig.window.gauge_history, expected);
}

// A step is a round trip to the window's thread: the loops hand one over
// only when the integer percentage moves, not once per block.
TEST(TWritePRG149, LoopsRunAStepOnlyWhenThePercentageMoves) {
  // Runs each step inline on the calling thread and counts it, so steps is the number of
  // hand-overs to the window's thread.
  class CountingSynchronizer final : public Synchronizer {
   public:
    void Run(const std::function<void()>& step) override {
      ++steps;
      step();
    }
    int steps = 0;
  };
  WorkerRig rig(kKindF149);
  CountingSynchronizer counting;
  // The rig's synchronizer is replaced by one on this test's stack. That object outlives the run,
  // which ends before the test returns.
  rig.env.sync = &counting;
  // A program-only image with SET up, so no settings phase runs and no settings steps are counted.
  Arm(rig, MakeImage(kF149Layout, true, false), true, false);
  rig.Run<TWritePRG_149>();
  // ShowStart; 100 moves across 116 erases; the check's hint and its one
  // poll; the program hint; 100 moves across 468 blocks; ShowFinish.
  EXPECT_EQ(counting.steps, 1 + 100 + 2 + 1 + 100 + 1);
}

TEST(TWritePRG149, WhatIsSentFollowsFileAndButtons) {
  struct Case {
    const char* what;
    bool file_program, file_settings, prg, set;
    int erases, checks, blocks, settings_blocks;
  };
  // The program part goes out only when the file has a program and PRG is down. Settings go out
  // only when the file has settings and SET is down. A settings-only run sends no erase, check or
  // program frame.
  const Case cases[] = {
      {"program file, both down", true, false, true, true, 119, 1, 468, 0},
      {"full file, PRG only", true, true, true, false, 119, 1, 468, 0},
      {"full file, SET only", true, true, false, true, 0, 0, 0, 16},
      {"settings file, both down", false, true, true, true, 0, 0, 0, 16},
  };
  for (const Case& c : cases) {
    WorkerRig rig(kKindF149);
    Arm(rig, MakeImage(kF149Layout, c.file_program, c.file_settings), c.prg,
        c.set);
    rig.Run<TWritePRG_149>();
    EXPECT_EQ(int(rig.link->WritesOf(0x2E).size()), c.erases) << c.what;
    EXPECT_EQ(int(rig.link->WritesOf(0x26).size()), c.checks) << c.what;
    EXPECT_EQ(int(rig.link->WritesOf(0x28).size()), c.blocks) << c.what;
    EXPECT_EQ(int(rig.link->WritesOf(0x34).size()), c.settings_blocks)
        << c.what;
    EXPECT_TRUE(rig.link->LastWriteIsClosing()) << c.what;
    // With no erase sent, the settings frames keep the 1000 ms read and 32 ms write connection
    // time-outs rather than the 12000 ms ones.
    if (c.erases == 0) {
      // Settings alone go out under the connection time-outs.
      for (const auto* w : rig.link->WritesOf(0x34)) {
        EXPECT_EQ(w->read_timeout_ms, 1000u) << c.what;
        EXPECT_EQ(w->write_timeout_ms, 32u) << c.what;
      }
    }
  }
}

TEST(TWritePRG149, NothingToWriteDoesNotConnect) {
  struct Case {
    const char* what;
    FirmwareImage image;
    bool prg, set;
  };
  // Only the mark byte is changed, so that byte alone makes the program part unusable.
  FirmwareImage wrong_mark_b = MakeImage(kF149Layout, true, false);
  wrong_mark_b[kHdrMarkB] = 0x00;
  // Each case leaves nothing to send. The run then ends before the bridge is opened, and the
  // window shows the error texts with its controls given back.
  const Case cases[] = {
      {"both buttons up", MakeImage(kF149Layout, true, true), false, false},
      {"settings file, SET up", MakeImage(kF149Layout, false, true), true,
       false},
      {"program mark B wrong", wrong_mark_b, true, false},
  };
  for (const Case& c : cases) {
    WorkerRig rig(kKindF149);
    Arm(rig, c.image, c.prg, c.set);
    rig.Run<TWritePRG_149>();
    EXPECT_EQ(rig.link->opens, 0) << c.what;
    EXPECT_EQ(rig.window.cmd, "Ошибка записи!") << c.what;
    EXPECT_EQ(rig.window.hint, "Не выбраны данные для загрузки") << c.what;
    EXPECT_FALSE(rig.window.upload_down) << c.what;
    EXPECT_FALSE(rig.window.status_panel) << c.what;
    EXPECT_TRUE(rig.window.settings_link) << c.what;
    // A run that never connected does not ask for the unplug.
    EXPECT_FALSE(Contains(rig.window.cmd_history, "Отключите USB!")) << c.what;
  }
}

TEST(TWritePRG149, FailuresKeepTheirTexts) {
  // A reply the unit's override sends in place of its normal answer; the rows below name it
  // refused.
  const std::vector<std::uint8_t> refused{0x80, 0x7F, 0x00};
  // Rows index frames from 0 within their command. Program block 3 therefore sits at 0x1000 + 3 *
  // 0x80 = 0x1180, the address in its hint. Erase 118 is the last of the 119 erases, and the
  // truncated 114 * 100 / 115 gives the 99 left on the gauge.
  const UploadOutcome cases[] = {
      {"no bridge",
       [](WorkerRig& r) { r.link->open_status = BridgeOpenStatus::kNotFound; },
       "Ошибка подключения...", "Ошибка подключения БОИ.", true, false, 0},
      {"garbled handshake",
       [](WorkerRig& r) {
         r.unit.Override(0x20, 0, {0x80, 0x20, 0x0B, 0x00});
       },
       "Ошибка подключения...", "Сбой контрольной суммы ответа БОИ.", true,
       true, 0},
      {"silent handshake", [](WorkerRig& r) { r.unit.Override(0x20, 0, {}); },
       "Ошибка подключения...",
       "Недоступен режим программирования.\nПерезагрузите БОИ!", true, true, 0},
      {"erase at 0x1000 refused",
       [&](WorkerRig& r) { r.unit.Override(0x2E, 0, refused); },
       "Ошибка записи!", "Ошибка стирания 0x1000", false, true, 0},
      // The gauge stays where segment 0xF600 left it: 114 * 100 / 115.
      {"erase at 0xF800 unanswered",
       [&](WorkerRig& r) { r.unit.Override(0x2E, 118, {}); }, "Ошибка записи!",
       "Ошибка стиранияF800", false, true, 99},
      // Reset to 0 for the check, one poll saw the refusal.
      {"erase check refused",
       [&](WorkerRig& r) { r.unit.Override(0x26, 0, refused); },
       "Ошибка записи!", "Ошибка проверки стирания", false, true, 1},
      {"program block 3 refused",
       [&](WorkerRig& r) { r.unit.Override(0x28, 3, refused); },
       "Ошибка записи!", "Ошибка записи по адресу1180", true, true, 0},
      {"settings block 15 refused",
       [&](WorkerRig& r) { r.unit.Override(0x34, 15, refused); },
       "Ошибка записи!", "Ошибка записи по адресу0717", true, true, 0},
  };
  for (const UploadOutcome& c : cases) {
    // CheckUploadOutcome gives each row a fresh rig with its fault applied. This runner then arms
    // a full image with both buttons down and runs the thread.
    CheckUploadOutcome(c, kKindF149, [](WorkerRig& rig) {
      Arm(rig, MakeImage(kF149Layout, true, true), true, true);
      rig.Run<TWritePRG_149>();
    });
  }
  // A unit of the other kind.
  CheckUploadOutcome(
      {"F2419 unit", [](WorkerRig&) {}, "Ошибка подключения...",
       "Несоответствие версии загрузчика программе.", true, true, 0},
      kKindF2419, [](WorkerRig& rig) {
        Arm(rig, MakeImage(kF149Layout, true, true), true, true);
        rig.Run<TWritePRG_149>();
      });
}

TEST(TWritePRG149, BlockFailureKeepsTextsThroughThePause) {
  WorkerRig rig(kKindF149);
  rig.unit.Override(0x28, 3, {0x80, 0x7F, 0x00});
  Arm(rig, MakeImage(kF149Layout, true, true), true, true);
  // Constructed directly instead of through rig.Run, so the Failed flag can be read after Execute
  // returns.
  TWritePRG_149 thread(rig.window, rig.env);
  thread.Execute();
  EXPECT_TRUE(thread.Failed);
  // 2105 ms, the same as a successful run, so the 2000 ms pause also follows a failed block.
  EXPECT_EQ(rig.clock.NowMs(), 5u + 100u + 2000u);
  EXPECT_EQ(rig.window.cmd_history.back(), "Ошибка записи!");
}

// The finishing step as the operator sees it: the last texts of the run
// stay on screen for 2000 ms, then the window is given back in one go.
TEST(TWritePRG149, FinishPausesOnTheLastTextsThenRestoresTheWindow) {
  // A FakeWindow that logs every call it receives together with the virtual time. Calls that
  // affect the base window state are still forwarded, so the rig-independent fields stay current
  // while Tail reports the order and timing.
  class TimedWindow final : public testing::FakeWindow {
   public:
    explicit TimedWindow(const VirtualClock& clock) : clock_(clock) {}
    void SetCmd(const std::string& t) override { Log("cmd " + t); }
    void SetHint(const std::string& t) override { Log("hint " + t); }
    void SetGaugeMax(int max) override { Log("max " + std::to_string(max)); }
    void SetGauge(int p) override {
      FakeWindow::SetGauge(p);
      Log("gauge " + std::to_string(p));
    }
    void SetStatusPanelVisible(bool v) override {
      FakeWindow::SetStatusPanelVisible(v);
      Log(v ? "panel shown" : "panel hidden");
    }
    void SetSettingsLinkEnabled(bool e) override {
      FakeWindow::SetSettingsLinkEnabled(e);
      Log(e ? "link on" : "link off");
    }
    void SetUploadDown(bool d) override {
      FakeWindow::SetUploadDown(d);
      Log(d ? "upload down" : "upload up");
    }
    void RepaintMain() override { Log("repaint"); }
    // Events with their times, relative to the first of the last `n`.
    std::vector<std::string> Tail(std::size_t n) const {
      std::vector<std::string> out;
      // n must not exceed the number of logged events. Times are given relative to the first event
      // of the tail, so the pause shows as @2000.
      const std::uint64_t t0 = times_[times_.size() - n];
      for (std::size_t i = events_.size() - n; i < events_.size(); ++i)
        out.push_back(events_[i] + " @" + std::to_string(times_[i] - t0));
      return out;
    }

   private:
    void Log(const std::string& e) {
      // rfind(prefix, 0) == 0 is a prefix test. The cmd and hint texts reach FakeWindow with the
      // prefix stripped before the event is logged.
      if (e.rfind("cmd ", 0) == 0) FakeWindow::SetCmd(e.substr(4));
      if (e.rfind("hint ", 0) == 0) FakeWindow::SetHint(e.substr(5));
      events_.push_back(e);
      times_.push_back(clock_.NowMs());
    }
    const VirtualClock& clock_;
    std::vector<std::string> events_;
    std::vector<std::uint64_t> times_;
  };
  // The five window changes of the restore, each made 2000 ms after the last texts of the run.
  const std::vector<std::string> restore{"max 100 @2000", "gauge 0 @2000",
                                         "panel hidden @2000", "link on @2000",
                                         "upload up @2000"};
  struct Case {
    const char* what;
    std::function<void(WorkerRig&)> fault;
    std::vector<std::string> tail;
  };
  // On success the unplug texts and a repaint come at 0, the restore follows at 2000, and the idle
  // command and hint come last, also at 2000.
  std::vector<std::string> success{
      "cmd Отключите USB! @0",
      "hint Отключите USB кабель и перезагрузите БОИ Zarvel при "
      "необходимости. @0",
      "repaint @0"};
  success.insert(success.end(), restore.begin(), restore.end());
  success.push_back("cmd Файл открыт @2000");
  success.push_back(std::string("hint ") + kIdleHint + " @2000");
  // A failed block keeps its error texts through the pause. No idle texts follow the restore.
  std::vector<std::string> block_failure{"cmd Ошибка записи! @0",
                                         "hint Ошибка записи по адресу1180 @0"};
  block_failure.insert(block_failure.end(), restore.begin(), restore.end());
  // The tail of a run that could not open the bridge starts from its connection-error hint.
  std::vector<std::string> no_bridge{"hint Ошибка подключения БОИ. @0"};
  no_bridge.insert(no_bridge.end(), restore.begin(), restore.end());
  const Case cases[] = {
      {"success", [](WorkerRig&) {}, success},
      {"program block 3 refused",
       [](WorkerRig& r) {
         r.unit.Override(0x28, 3, {0x80, 0x7F, 0x00});
       },
       block_failure},
      {"no bridge",
       [](WorkerRig& r) { r.link->open_status = BridgeOpenStatus::kNotFound; },
       no_bridge},
  };
  for (const Case& c : cases) {
    WorkerRig rig(kKindF149);
    c.fault(rig);
    // A fresh window per case on the rig's clock, so logged times are virtual and start from this
    // case's run.
    TimedWindow window(rig.clock);
    window.image = MakeImage(kF149Layout, true, false);
    window.current_kind = kKindF149;
    window.upload_down = true;
    TWritePRG_149 thread(window, rig.env);
    thread.Execute();
    EXPECT_EQ(window.Tail(c.tail.size()), c.tail) << c.what;
  }
}

TEST(TWritePRG149, BeforeCloseRunsAfterTheLastWriteOnly) {
  for (bool fail : {false, true}) {
    WorkerRig rig(kKindF149);
    // The settings frame with index 2 gets a reply, so the run stops before the last settings
    // block.
    if (fail) rig.unit.Override(0x34, 2, {0x80, 0x00, 0x00});
    const FirmwareImage image = MakeImage(kF149Layout, true, true);
    Arm(rig, image, true, true);
    int calls = 0;
    // The hook sees the open bridge, the image, the unit kind and both button states at the moment
    // it is called.
    rig.env.before_close = [&](Bridge& bridge, const FirmwareImage& img,
                               UnitKind kind, bool prg, bool set) {
      ++calls;
      EXPECT_TRUE(bridge.IsOpen());
      EXPECT_FALSE(rig.link->LastWriteIsClosing());
      // 605 writes counting the handshake, 119 erases, the check, 468 program blocks and 16
      // settings blocks. The hook therefore runs after the last settings block and before the
      // closing command.
      EXPECT_EQ(rig.link->writes.size(), 1u + 119 + 1 + 468 + 16);
      EXPECT_TRUE(std::equal(img.data(), img.data() + 61960, image.data()));
      EXPECT_EQ(kind, kKindF149);
      EXPECT_TRUE(prg && set);
    };
    rig.Run<TWritePRG_149>();
    // A failed settings block skips the hook entirely, while a complete run calls it exactly once.
    EXPECT_EQ(calls, fail ? 0 : 1);
  }
}

}  // namespace
}  // namespace tavlin
