/*
 * Drives the F2419 programming thread against a simulated unit. The tests check the order and
 * sizes of the frames it sends, their time-outs, the window texts, the gauge and the virtual time
 * taken. Each test arms the window through Arm with an image and the PRG and SET button states,
 * then runs TWritePRG_2419 through the rig. Faults are set before the run by overriding the unit's
 * reply to one frame of a command or the bridge's open status. Failed-run rows share the table
 * check of upload_outcome.h with the F149 tests.
 */
#include "program/twriteprg_2419.h"

#include <gtest/gtest.h>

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

// Fixes the unit kind to F2419, so each test chooses only the image and the two button states.
void Arm(WorkerRig& rig, const FirmwareImage& image, bool prg, bool set) {
  ArmUpload(rig, image, kKindF2419, prg, set);
}

TEST(TWritePRG2419, FullUploadWritesTheUnitInOrder) {
  WorkerRig rig(kKindF2419);
  const FirmwareImage image = MakeImage(kF2419Layout, true, true);
  Arm(rig, image, true, true);
  rig.Run<TWritePRG_2419>();

  // The program area starts at image byte 8 and the settings area at byte 120584. Both are
  // compared over the whole area the unit holds.
  EXPECT_TRUE(std::equal(rig.unit.program().begin(), rig.unit.program().end(),
                         image.data() + 8));
  EXPECT_TRUE(std::equal(rig.unit.settings().begin(), rig.unit.settings().end(),
                         image.data() + 120584));
  const auto& w = rig.link->writes;
  // 105 writes after the handshake: erase, erase check, 101 program pieces, one settings frame and
  // the closing command.
  ASSERT_EQ(rig.link->WritesAfterHandshake(), 1u + 1 + 101 + 1 + 1);
  // Each of these short frames sums to 0xFF: 0x80 + 0x24 + 0x5B, and 0x80 + 0x26 + 0x59.
  EXPECT_EQ(w[1].bytes, (std::vector<std::uint8_t>{0x80, 0x24, 0x5B}));
  EXPECT_EQ(w[2].bytes, (std::vector<std::uint8_t>{0x80, 0x26, 0x59}));
  // The first program piece is 579 bytes, and the 100 pieces after it are 1200 bytes each.
  EXPECT_EQ(w[3].bytes.size(), 579u);
  for (int i = 4; i < 104; ++i) EXPECT_EQ(w[i].bytes.size(), 1200u);
  // The settings go out as a single 2051-byte frame that waits up to 20000 ms for its reply.
  EXPECT_EQ(w[104].bytes.size(), 2051u);
  EXPECT_EQ(w[104].read_timeout_ms, 20000u);
  EXPECT_TRUE(rig.link->LastWriteIsClosing());
  EXPECT_FALSE(rig.link->open);

  EXPECT_EQ(rig.window.cmd_history,
            (std::vector<std::string>{"Прошивка БОИ...", "Отключите USB!",
                                      "Файл открыт"}));
  EXPECT_EQ(rig.window.hint_history,
            (std::vector<std::string>{
                "Стирание памяти...", "Запись программы...",
                "Проверка записи программы...", "Запись настройки...",
                "Отключите USB кабель и перезагрузите БОИ Zarvel при "
                "необходимости.",
                "Для прошивки БОИ Zarvel нажмите кнопку \"ОБНОВИТЬ\"."}));
  EXPECT_FALSE(rig.window.status_panel);
  EXPECT_TRUE(rig.window.settings_link);
  EXPECT_FALSE(rig.window.upload_down);

  // Each wait saw its reply at the first poll (gauge stays at 0), then the
  // long waits show 100; the pieces drive it 1..99.
  std::vector<int> gauge{0, 100, 0, 100, 0};
  for (int p = 1; p <= 99; ++p) gauge.push_back(p);
  for (int p : {0, 100, 0, 0}) gauge.push_back(p);
  EXPECT_EQ(rig.window.gauge_history, gauge);
  // Opening 5, three long waits of one 100 ms poll and a 100 ms pause, the
  // settings poll of 10 ms, the 2 s finish.
  EXPECT_EQ(rig.clock.NowMs(), 5u + 3 * 200 + 10 + 2000);
}

TEST(TWritePRG2419, WhatIsSentFollowsFileAndButtons) {
  struct Case {
    const char* what;
    bool file_program, file_settings, prg, set;
    std::size_t writes_after_handshake;  // closing included
    bool settings_frame;
  };
  // A program-only file with both buttons down sends 104 writes, with no settings frame. Settings
  // alone take 2 writes, the frame and the closing command.
  const Case cases[] = {
      {"program file, both down", true, false, true, true, 104, false},
      {"full file, both down", true, true, true, true, 105, true},
      {"full file, PRG only", true, true, true, false, 104, false},
      {"full file, SET only", true, true, false, true, 2, true},
      {"settings file, both down", false, true, true, true, 2, true},
  };
  for (const Case& c : cases) {
    WorkerRig rig(kKindF2419);
    Arm(rig, MakeImage(kF2419Layout, c.file_program, c.file_settings), c.prg,
        c.set);
    rig.Run<TWritePRG_2419>();
    EXPECT_EQ(rig.link->WritesAfterHandshake(), c.writes_after_handshake)
        << c.what;
    const auto settings = rig.link->WritesOf(0x34);
    EXPECT_EQ(settings.size(), c.settings_frame ? 1u : 0u) << c.what;
    // When no program was sent, the settings frame keeps the 1000 ms read and 32 ms write
    // connection time-outs.
    if (c.settings_frame && !c.file_program) {
      EXPECT_EQ(settings[0]->read_timeout_ms, 1000u) << c.what;
      EXPECT_EQ(settings[0]->write_timeout_ms, 32u) << c.what;
    }
    EXPECT_TRUE(rig.link->LastWriteIsClosing()) << c.what;
  }
}

TEST(TWritePRG2419, NothingToWriteDoesNotConnect) {
  FirmwareImage wrong_mark_b = MakeImage(kF2419Layout, true, false);
  wrong_mark_b[kHdrMarkB] = 0x00;
  // Both buttons up, or a program-only image with its mark byte cleared: nothing is left to send.
  for (const auto& [image, prg, set] :
       {std::tuple{MakeImage(kF2419Layout, true, true), false, false},
        std::tuple{wrong_mark_b, true, false}}) {
    WorkerRig rig(kKindF2419);
    Arm(rig, image, prg, set);
    rig.Run<TWritePRG_2419>();
    EXPECT_EQ(rig.link->opens, 0);
    EXPECT_EQ(rig.window.cmd, "Ошибка записи!");
    EXPECT_EQ(rig.window.hint, "Не выбраны данные для загрузки");
    EXPECT_FALSE(rig.window.upload_down);
    EXPECT_FALSE(rig.window.status_panel);
    EXPECT_TRUE(rig.window.settings_link);
  }
}

TEST(TWritePRG2419, FailedEraseOrCheckIsShownAndTheRunGoesOn) {
  struct Case {
    std::uint8_t command;
    std::uint8_t code;
    const char* hint;
  };
  // The unit's error code appears as two hex digits at the end of the hint, so 0x03 gives "03" and
  // 0x0A gives "0A".
  const Case cases[] = {{0x24, 0x03, "Ошибка стирания 03"},
                        {0x26, 0x0A, "Ошибка проверки стирания 0A"}};
  for (const Case& c : cases) {
    WorkerRig rig(kKindF2419);
    // The first frame of the command gets a reply carrying the code as its third byte.
    rig.unit.Override(c.command, 0, {0x80, 0x7F, c.code});
    Arm(rig, MakeImage(kF2419Layout, true, false), true, false);
    rig.Run<TWritePRG_2419>();
    EXPECT_TRUE(Contains(rig.window.hint_history, c.hint)) << c.hint;
    // The command line keeps the failure while the program goes in.
    EXPECT_EQ(rig.window.cmd_history,
              (std::vector<std::string>{"Прошивка БОИ...", "Ошибка записи!",
                                        "Отключите USB!", "Файл открыт"}))
        << c.hint;
    // 104 writes, the same as a clean program-only run, so the failed erase or check does not stop
    // the program from being written.
    EXPECT_EQ(rig.link->WritesAfterHandshake(), 104u) << c.hint;
    EXPECT_TRUE(rig.link->LastWriteIsClosing()) << c.hint;
  }
}

TEST(TWritePRG2419, FailuresKeepTheirTexts) {
  // The unanswered program frame leaves the gauge at 100, since its wait ran all its polls. A
  // refused settings frame leaves it at 0.
  const UploadOutcome cases[] = {
      {"no bridge",
       [](WorkerRig& r) { r.link->open_status = BridgeOpenStatus::kNotFound; },
       "Ошибка подключения...", "Ошибка подключения БОИ.", true, false, 0},
      {"garbled handshake",
       [](WorkerRig& r) {
         r.unit.Override(0x20, 0, {0x80, 0x20, 0x0C, 0x01});
       },
       "Ошибка подключения...", "Сбой контрольной суммы ответа БОИ.", true,
       true, 0},
      {"unanswered program frame",
       [](WorkerRig& r) { r.unit.Override(0x28, 0, {}); }, "Ошибка записи!",
       "Ошибка записи 00", false, true, 100},
      {"settings frame refused",
       [](WorkerRig& r) {
         r.unit.Override(0x34, 0, {0x80, 0x7F, 0x11});
       },
       "Ошибка записи!", "Ошибка записи 11", false, true, 0},
  };
  for (const UploadOutcome& c : cases) {
    CheckUploadOutcome(c, kKindF2419, [](WorkerRig& rig) {
      Arm(rig, MakeImage(kF2419Layout, true, true), true, true);
      rig.Run<TWritePRG_2419>();
    });
  }
}

// A unit that never answers: every poll is shown, and only the 100 ms
// waits end on 100 and a pause before the read gives up after its time-out.
TEST(TWritePRG2419, SilentUnitIsPolledThenTheReadTimesOut) {
  struct Case {
    const char* what;
    std::uint8_t command;  // the frame left unanswered
    bool file_program;
    std::uint64_t wait_ms;  // from the end of the last write to the end
    bool ends_on_full;
  };
  const Case cases[] = {
      // 100 polls of 100 ms, the 100 ms pause, the 20 s read time-out.
      {"program frame", 0x28, true, 10000 + 100 + 20000, true},
      // Settings only: 100 polls of 10 ms, the 1 s connection time-out.
      {"settings frame", 0x34, false, 1000 + 1000, false},
  };
  for (const Case& c : cases) {
    WorkerRig rig(kKindF2419);
    // An empty override makes the unit send no reply to the first frame of this command.
    rig.unit.Override(c.command, 0, {});
    Arm(rig, MakeImage(kF2419Layout, c.file_program, true), true, true);
    std::uint64_t last_write_ms = 0;
    // Wraps the unit's responder so each write records the current time. last_write_ms therefore
    // ends as the time of the unanswered frame.
    rig.link->responder =
        [&, inner = rig.unit.Responder()](const std::vector<std::uint8_t>& w) {
          last_write_ms = rig.clock.NowMs();
          return inner(w);
        };
    rig.Run<TWritePRG_2419>();
    EXPECT_EQ(rig.window.hint, "Ошибка записи 00") << c.what;
    // 30100 ms after the unanswered program frame, and 2000 ms after the unanswered settings
    // frame.
    EXPECT_EQ(rig.clock.NowMs() - last_write_ms, c.wait_ms) << c.what;
    // The wait's gauge: back to 0, then 1..99 per poll (and 100).
    std::vector<int> expected{0};
    for (int p = 1; p <= 99; ++p) expected.push_back(p);
    if (c.ends_on_full) expected.push_back(100);
    const std::vector<int>& g = rig.window.gauge_history;
    ASSERT_GE(g.size(), expected.size()) << c.what;
    // Only the end of the gauge history is compared, since earlier phases leave their own values
    // before the wait.
    EXPECT_EQ(std::vector<int>(g.end() - expected.size(), g.end()), expected)
        << c.what;
  }
}

}  // namespace
}  // namespace tavlin
