// Both read-out threads against the model bootloader of the scripted link.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "link/treadprg_149.h"
#include "link/treadprg_2419.h"
#include "tests/support/worker_rig.h"

namespace tavlin {
namespace {

using testing::WorkerRig;
using Bytes = std::vector<std::uint8_t>;

// The hint the window is left with after a successful or cancelled read-out.
constexpr const char* kIdleHint =
    "Для прошивки БОИ Zarvel необходимо выбрать файл с кодом программы.";

// Each test gets its own folder named after the process id and the test name. It is emptied before
// and after the test, so a leftover file is never read as output.
class ReadoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::path(::testing::TempDir()) /
           ("treadprg_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Sets the window fields the thread reads: which areas to read, the read button held down, the
  // settings link off (so a test can see it turned back on), the work folder, and the path the
  // save dialog answers with.
  void Arm(WorkerRig& rig, bool prg, bool set) {
    rig.window.program_selected = prg;
    rig.window.settings_selected = set;
    rig.window.read_down = true;
    rig.window.settings_link = false;
    rig.window.work_dir = dir_.string();
    rig.window.save_answer = (dir_ / "out.zarvel").string();
  }
  // Reads the whole saved file; if it is missing the stream fails and the result is empty.
  Bytes Saved() const {
    std::ifstream in(dir_ / "out.zarvel", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }
  bool SavedExists() const {
    return std::filesystem::exists(dir_ / "out.zarvel");
  }
  // Any kind other than F149 runs the F2419 thread, which lets mismatch cases pair a thread with
  // the other unit.
  static void Run(WorkerRig& rig, UnitKind kind) {
    if (kind == kKindF149) {
      rig.Run<TReadPRG_149>();
    } else {
      rig.Run<TReadPRG_2419>();
    }
  }

  std::filesystem::path dir_;
};

TEST_F(ReadoutTest, FilesHoldTheUnitsMemoryBehindTheRightHeader) {
  struct Case {
    UnitKind kind;
    bool prg, set;
    std::size_t size;
    Bytes header;
  };
  // Each size is the 8 header bytes plus the areas. For F149, 59912 - 8 gives a 59904-byte
  // program, and 61960 adds 2048 bytes of settings; settings alone give 2048 + 8 = 2056. Header
  // byte 0 is the kind, the program marks are zero when no program is read, and byte 7 is 8 only
  // when settings are included.
  const Case cases[] = {
      {kKindF149, true, false, 59912, {11, 0, 0, 0x64, 0, 0x86, 0, 0}},
      {kKindF149, true, true, 61960, {11, 0, 0, 0x64, 0, 0x86, 0, 8}},
      {kKindF149, false, true, 2056, {11, 0, 0, 0, 0, 0, 0, 8}},
      {kKindF2419, true, false, 120584, {12, 0, 0xFF, 0xFF, 0, 0xD7, 0, 0}},
      {kKindF2419, true, true, 122632, {12, 0, 0xFF, 0xFF, 0, 0xD7, 0, 8}},
      {kKindF2419, false, true, 2056, {12, 0, 0, 0, 0, 0, 0, 8}},
  };
  for (const Case& c : cases) {
    const std::string what =
        std::to_string(c.kind) + (c.prg ? " P" : "") + (c.set ? " S" : "");
    WorkerRig rig(c.kind);
    Arm(rig, c.prg, c.set);
    Run(rig, c.kind);
    const Bytes file = Saved();
    ASSERT_EQ(file.size(), c.size) << what;
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 8), c.header) << what;
    // The F149 unit keeps its program from 0x1000 and the F2419 from 0, while the file always puts
    // it right after the header.
    const std::size_t program =
        c.kind == kKindF149 ? kF149ProgramSize : kF2419ProgramSize;
    const auto unit_program =
        rig.unit.program().begin() + (c.kind == kKindF149 ? 0x1000 : 0);
    if (c.prg) {
      EXPECT_TRUE(std::equal(file.begin() + 8, file.begin() + 8 + program,
                             unit_program))
          << what;
    }
    if (c.set) {
      // Settings are always the last 2048 bytes of the file.
      EXPECT_TRUE(std::equal(file.end() - 2048, file.end(),
                             rig.unit.settings().begin()))
          << what;
    }
    // A successful read-out ends with the closing frame on the link and the line shut; failed runs
    // never send that frame.
    EXPECT_TRUE(rig.link->LastWriteIsClosing()) << what;
    EXPECT_FALSE(rig.link->open) << what;
    EXPECT_EQ(rig.window.cmd, "Файл не выбран!") << what;
    EXPECT_EQ(rig.window.hint, kIdleHint) << what;
    EXPECT_FALSE(rig.window.status_panel) << what;
    EXPECT_TRUE(rig.window.settings_link) << what;
    EXPECT_FALSE(rig.window.read_down) << what;
    EXPECT_EQ(rig.window.listed_folders, std::vector{dir_.string()}) << what;
  }
}

// The link records the time-outs in force at each write, which shows how each phase sets them.
TEST_F(ReadoutTest, TimeoutsOfThePhases) {
  {
    WorkerRig rig(kKindF149);
    Arm(rig, true, true);
    rig.Run<TReadPRG_149>();
    // On F149, every program (0x2A) and settings (0x32) request goes out with 5000 ms time-outs,
    // and the final write falls back to 1000 ms read and 32 ms write.
    for (std::uint8_t cmd : {0x2A, 0x32}) {
      for (const auto* w : rig.link->WritesOf(cmd)) {
        EXPECT_EQ(w->read_timeout_ms, 5000u);
        EXPECT_EQ(w->write_timeout_ms, 5000u);
      }
    }
    EXPECT_EQ(rig.link->writes.back().read_timeout_ms, 1000u);
    EXPECT_EQ(rig.link->writes.back().write_timeout_ms, 32u);
  }
  for (bool prg : {true, false}) {
    WorkerRig rig(kKindF2419);
    Arm(rig, prg, true);
    rig.Run<TReadPRG_2419>();
    // On F2419, the first settings request uses 12000/5000 after a program read, but 1000/32 when
    // settings are read alone.
    const auto* settings = rig.link->WritesOf(0x32).at(0);
    EXPECT_EQ(settings->read_timeout_ms, prg ? 12000u : 1000u);
    EXPECT_EQ(settings->write_timeout_ms, prg ? 5000u : 32u);
  }
}

TEST_F(ReadoutTest, GaugeSequences) {
  {
    WorkerRig rig(kKindF149);
    Arm(rig, true, true);
    rig.Run<TReadPRG_149>();
    // On F149, program blocks move the gauge from 1 to 100. Settings then restart it at 0 and take
    // 15 steps of i*100/15 rounded down (1 gives 6, 2 gives 13, 4 gives 26), and a final 0 ends
    // the run.
    std::vector<int> expected{0, 0};  // ShowStart, program phase starts
    for (int p = 1; p <= 100; ++p) expected.push_back(p);
    for (int p :
         {0, 6, 13, 20, 26, 33, 40, 46, 53, 60, 66, 73, 80, 86, 93, 100, 0})
      expected.push_back(p);
    EXPECT_EQ(rig.window.gauge_history, expected);
  }
  {
    WorkerRig rig(kKindF2419);
    Arm(rig, true, true);
    rig.Run<TReadPRG_2419>();
    std::vector<int> expected{0, 0};
    // On F2419 the program phase reports 0 to 99 and only the end of the read-out reaches 100,
    // then the gauge is reset twice.
    for (int p = 0; p <= 99; ++p) expected.push_back(p);
    for (int p : {100, 0, 0}) expected.push_back(p);
    EXPECT_EQ(rig.window.gauge_history, expected);
  }
}

// A failed read-out never writes an area that did not arrive whole. When
// the program did arrive whole and the settings failed, the save dialog is
// offered for the program alone, titled with what is missing, and the file
// is a program file with the program's marks only.
TEST_F(ReadoutTest, FailedReadOutOffersOnlyTheWholeAreas) {
  // thread_kind and unit_kind differ only in the mismatch cases; program_kept marks failures in
  // the settings phase after a whole program.
  struct Case {
    const char* what;
    UnitKind thread_kind;
    UnitKind unit_kind;
    std::function<void(WorkerRig&)> fault;
    std::string cmd, hint;
    bool opened;
    bool program_kept = false;
  };
  const Bytes refused{0x80, 0x7F};
  Bytes short_block{0x80, 0x01, 0, 0};
  short_block.resize(100, 0x33);  // good status, 100 of 261 bytes
  Bytes short_area{0x80, 0x01};
  // 5000 bytes, far short of the 120576-byte F2419 program, but with a good status.
  short_area.resize(5000, 0x44);
  // Program failures on F149 name the block's address: block 0 gives 1000 and block 5 gives 1500,
  // so blocks step by 0x100 from 0x1000. Settings block 3 is reported as 0180.
  const Case cases[] = {
      {"no bridge", kKindF149, kKindF149,
       [](WorkerRig& r) { r.link->open_status = BridgeOpenStatus::kNotFound; },
       "Ошибка подключения...", "Ошибка подключения БОИ.", false},
      {"silent handshake", kKindF149, kKindF149,
       [](WorkerRig& r) { r.unit.Override(0x20, 0, {}); },
       "Ошибка подключения...",
       "Недоступен режим программирования.\nПерезагрузите БОИ!", true},
      {"F2419 unit for F149 thread", kKindF149, kKindF2419, [](WorkerRig&) {},
       "Ошибка подключения...", "Несоответствие версии загрузчика программе.",
       true},
      {"F149 unit for F2419 thread", kKindF2419, kKindF149, [](WorkerRig&) {},
       "Ошибка подключения...", "Несоответствие версии загрузчика программе.",
       true},
      {"block 0x1500 refused", kKindF149, kKindF149,
       [&](WorkerRig& r) { r.unit.Override(0x2A, 5, refused); },
       "Ошибка чтения!", "Ошибка чтения по адресу1500", true},
      {"settings block 3 missing", kKindF149, kKindF149,
       [](WorkerRig& r) { r.unit.Override(0x32, 3, {}); }, "Ошибка чтения!",
       "Ошибка чтения по адресу0180", true, true},
      {"short block with good status", kKindF149, kKindF149,
       [&](WorkerRig& r) { r.unit.Override(0x2A, 0, short_block); },
       "Ошибка чтения!", "Ошибка чтения по адресу1000", true},
      {"F2419 program refused", kKindF2419, kKindF2419,
       [&](WorkerRig& r) {
         r.unit.Override(0x2A, 0, {0x80, 0x7F});
       },
       "Ошибка чтения!", "Ошибка чтения программы", true},
      {"F2419 program short", kKindF2419, kKindF2419,
       [&](WorkerRig& r) { r.unit.Override(0x2A, 0, short_area); },
       "Ошибка чтения!", "Ошибка чтения программы", true},
      {"F2419 settings missing", kKindF2419, kKindF2419,
       [](WorkerRig& r) { r.unit.Override(0x32, 0, {}); }, "Ошибка чтения!",
       "Ошибка чтения настроек", true, true},
  };
  for (const Case& c : cases) {
    // Removed before each case so an earlier case's file cannot pass for this one's.
    std::filesystem::remove(dir_ / "out.zarvel");
    WorkerRig rig(c.unit_kind);
    // The fault is set before the run, so the unit misbehaves from the first matching frame.
    c.fault(rig);
    Arm(rig, true, true);
    Run(rig, c.thread_kind);
    // No case reaches the ordinary save dialog; only the partial-save dialog may appear.
    EXPECT_EQ(rig.window.save_dialogs, 0) << c.what;
    if (c.program_kept) {
      const KindLayout& layout = *LayoutOf(c.unit_kind);
      EXPECT_EQ(rig.window.partial_save_titles,
                std::vector<std::string>{
                    "Сохранить программу (настройки не прочитаны)"})
          << c.what;
      const Bytes file = Saved();
      ASSERT_EQ(file.size(), layout.ProgramFileSize()) << c.what;
      // A program-only file has the settings mark cleared but keeps the program marks of the
      // unit's layout.
      EXPECT_EQ(file[kHdrSettingsMark], 0) << c.what;
      EXPECT_EQ(file[kHdrMarkA], layout.mark_a) << c.what;
      EXPECT_EQ(file[kHdrMarkB], layout.mark_b) << c.what;
      const auto unit_program =
          rig.unit.program().begin() + (c.unit_kind == kKindF149 ? 0x1000 : 0);
      EXPECT_TRUE(std::equal(file.begin() + 8, file.end(), unit_program))
          << c.what;
    } else {
      EXPECT_TRUE(rig.window.partial_save_titles.empty()) << c.what;
      EXPECT_FALSE(SavedExists()) << c.what;
    }
    EXPECT_EQ(rig.window.cmd, c.cmd) << c.what;
    EXPECT_EQ(rig.window.hint, c.hint) << c.what;
    EXPECT_FALSE(rig.window.status_panel) << c.what;
    EXPECT_TRUE(rig.window.settings_link) << c.what;
    EXPECT_FALSE(rig.window.read_down) << c.what;
    EXPECT_EQ(rig.window.listed_folders.size(), 1u) << c.what;
    // Failures skip the closing frame, yet the line must still end up closed.
    EXPECT_FALSE(rig.link->LastWriteIsClosing()) << c.what;
    // Only the missing bridge fails before opening; every other case opens exactly once.
    EXPECT_EQ(rig.link->opens, c.opened ? 1 : 0) << c.what;
    EXPECT_FALSE(rig.link->open) << c.what;
  }
}

// With no area selected the thread fails before connecting and restores the window.
TEST_F(ReadoutTest, NothingSelectedDoesNotConnect) {
  for (UnitKind kind : {kKindF149, kKindF2419}) {
    WorkerRig rig(kind);
    Arm(rig, false, false);
    Run(rig, kind);
    EXPECT_EQ(rig.link->opens, 0);
    EXPECT_EQ(rig.window.save_dialogs, 0);
    EXPECT_EQ(rig.window.cmd, "Ошибка чтения!");
    EXPECT_EQ(rig.window.hint, "Не выбраны данные для чтения");
    EXPECT_FALSE(rig.window.read_down);
    EXPECT_FALSE(rig.window.status_panel);
    EXPECT_TRUE(rig.window.settings_link);
  }
}

TEST_F(ReadoutTest, CancelledDialogWritesNothing) {
  WorkerRig rig(kKindF149);
  Arm(rig, false, true);
  // An empty answer stands for a cancelled dialog: nothing is written and no error is shown, yet
  // the window returns to idle and the folder is listed.
  rig.window.save_answer.reset();
  rig.Run<TReadPRG_149>();
  EXPECT_EQ(rig.window.save_dialogs, 1);
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
  EXPECT_EQ(rig.window.listed_folders, std::vector{dir_.string()});
  EXPECT_EQ(rig.window.cmd, "Файл не выбран!");
  EXPECT_EQ(rig.window.hint, kIdleHint);
  EXPECT_TRUE(rig.window.error_messages.empty());
}

TEST_F(ReadoutTest, UnwritableFileIsReportedWithItsReason) {
  WorkerRig rig(kKindF149);
  Arm(rig, false, true);
  // The parent folder does not exist, so the save fails, and the thread must neither create it nor
  // stay in the reading state.
  rig.window.save_answer = (dir_ / "gone" / "out.zarvel").string();
  rig.Run<TReadPRG_149>();
  ASSERT_EQ(rig.window.error_messages.size(), 1u);
  EXPECT_FALSE(rig.window.error_messages[0].empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "gone"));
  EXPECT_FALSE(rig.window.read_down);
  EXPECT_EQ(rig.window.listed_folders.size(), 1u);
}

}  // namespace
}  // namespace tavlin
