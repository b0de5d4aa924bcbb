// Read-outs through the main window: the saved file holds the unit's memory
// behind the header of the areas read; a failed read-out offers only the
// areas that arrived whole and gives the window back with its texts; a file
// that cannot be written is reported and costs no older file.
#include <QAbstractButton>
#include <QLabel>
#include <filesystem>

#include "tests/app/job_fixture.h"

namespace tavlin::testing {
namespace {

constexpr const char* kNoFileCmd = "Файл не выбран!";
constexpr const char* kNoFileHint =
    "Для прошивки БОИ Zarvel необходимо выбрать файл с кодом программы.";
constexpr const char* kReadError = "Ошибка чтения!";
constexpr const char* kConnectError = "Ошибка подключения...";

using ReadoutTest = JobTest;

// Distinct bytes in every memory cell, so a block read from the wrong place
// or left out shows.
void FillMemory(BootloaderUnit& unit) {
  for (std::size_t i = 0; i < unit.program().size(); ++i)
    unit.program()[i] = static_cast<std::uint8_t>(i * 7 + i / 256 + 3);
  for (std::size_t i = 0; i < unit.settings().size(); ++i)
    unit.settings()[i] = static_cast<std::uint8_t>(i * 13 + i / 256 + 5);
}

// The file a read-out of `areas` must produce from `unit`.
std::vector<std::uint8_t> ExpectedFile(BootloaderUnit& unit, bool program,
                                       bool settings) {
  const KindLayout& layout = *LayoutOf(unit.kind());
  std::vector<std::uint8_t> file(kHeaderSize, 0);
  file[kHdrKind] = layout.kind;
  if (program) {
    file[kHdrExtraMark] = layout.extra_mark;
    file[kHdrMarkA] = layout.mark_a;
    file[kHdrMarkB] = layout.mark_b;
    const std::vector<std::uint8_t> area = unit.ProgramArea();
    file.insert(file.end(), area.begin(), area.end());
  }
  if (settings) {
    file[kHdrSettingsMark] = kSettingsMark;
    file.insert(file.end(), unit.settings().begin(), unit.settings().end());
  }
  return file;
}

TEST_F(ReadoutTest, SavedFileHoldsTheUnitsMemoryBehindItsHeader) {
  struct Case {
    UnitKind kind;
    bool program;
    bool settings;
    std::size_t size;
  };
  const Case cases[] = {
      {kKindF149, true, false, 59912},  {kKindF149, true, true, 61960},
      {kKindF149, false, true, 2056},   {kKindF2419, true, false, 120584},
      {kKindF2419, true, true, 122632}, {kKindF2419, false, true, 2056},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << int{c.kind} << " program " << c.program
                                      << " settings " << c.settings);
    UseWatchedUnit(c.kind);
    FillMemory(bridges_->unit());
    const std::string out = start_dir_ + "/unit.zarvel";
    std::filesystem::remove(out);
    save_answer_ = out;
    save_folders_.clear();
    TForm_PU_Main& w = OpenIn(start_dir_);
    SelectAreas(c.program, c.settings);
    Click("SpeedButton_Read");
    w.Timer_FindZarvelTimer();

    EXPECT_EQ(save_folders_, std::vector<std::string>{start_dir_});
    const std::vector<std::uint8_t> file = ReadBytes(out);
    EXPECT_EQ(file.size(), c.size);
    EXPECT_TRUE(file == ExpectedFile(bridges_->unit(), c.program, c.settings));
    EXPECT_TRUE(Received(kClosingCmd));
    EXPECT_EQ(w.CurrentKind(), c.kind);
    EXPECT_EQ(w.Cmd(), kNoFileCmd);
    EXPECT_EQ(w.Hint(), kNoFileHint);
    EXPECT_FALSE(w.ReadDown());
    EXPECT_FALSE(w.StatusPanelVisible());
    EXPECT_TRUE(w.SettingsLinkEnabled());
    EXPECT_GE(RowOf("unit.zarvel"), 0) << "the list was refreshed";
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(bridges_->AnyOpen());
    window_.reset();
  }
}

// A failed read-out keeps its failure texts and gives the window back. It
// writes no area that did not arrive whole; when the program arrived whole
// and the settings failed, the save dialog is offered for the program
// alone, titled with what is missing.
TEST_F(ReadoutTest, FailedReadOutKeepsOnlyTheWholeAreasAndGivesTheWindowBack) {
  struct Case {
    const char* name;
    UnitKind kind;
    const char* faults;
    const char* cmd;
    const char* hint;
    bool searching;  // the search failed and goes on with the button down
    bool program_kept = false;
  };
  const Case cases[] = {
      {"F149 program block at 0x1500 refused", kKindF149,
       "refuse cmd=0x2A addr=0x1500", kReadError, "Ошибка чтения по адресу1500",
       false},
      // A reply cut short after a good status byte would leave zeros in
      // the file under the marks of a complete program.
      {"F149 third program block short", kKindF149,
       "short cmd=0x2A bytes=100 nth=3", kReadError,
       "Ошибка чтения по адресу1200", false},
      {"F149 second settings block refused", kKindF149, "refuse cmd=0x32 nth=2",
       kReadError, "Ошибка чтения по адресу0080", false, true},
      {"F2419 program refused", kKindF2419, "refuse cmd=0x2A", kReadError,
       "Ошибка чтения программы", false},
      {"F2419 program stream short", kKindF2419, "short cmd=0x2A bytes=5000",
       kReadError, "Ошибка чтения программы", false},
      {"F2419 settings short", kKindF2419, "short cmd=0x32 bytes=1000",
       kReadError, "Ошибка чтения настроек", false, true},
      {"worker's handshake unanswered", kKindF149, "silence cmd=0x20 nth=2",
       kConnectError, "Недоступен режим программирования.\nПерезагрузите БОИ!",
       false},
      {"worker meets another kind", kKindF2419, "kind 11 nth=2", kConnectError,
       "Несоответствие версии загрузчика программе.", false},
      {"search meets kind 13", kKindF149, "kind 13", kConnectError,
       "Несоответствие версии загрузчика программе.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UseWatchedUnit(c.kind, c.faults);
    const std::string out = start_dir_ + "/kept.zarvel";
    save_answer_ = out;
    save_folders_.clear();
    partial_save_titles_.clear();
    TForm_PU_Main& w = OpenIn(start_dir_);
    SelectAreas(true, true);
    // Appears only to a list read again after the run.
    const std::string late = start_dir_ + "/late.zarvel";
    WriteText(late, "x");
    const std::vector<std::string> before = Entries(start_dir_);
    Click("SpeedButton_Read");
    w.Timer_FindZarvelTimer();

    EXPECT_EQ(w.Cmd(), c.cmd);
    EXPECT_EQ(w.Hint(), c.hint);
    if (c.program_kept) {
      EXPECT_EQ(partial_save_titles_,
                std::vector<std::string>{
                    "Сохранить программу (настройки не прочитаны)"});
      EXPECT_EQ(save_folders_, std::vector<std::string>{start_dir_});
      EXPECT_TRUE(ReadBytes(out) ==
                  ExpectedFile(bridges_->unit(), true, false));
      std::filesystem::remove(out);
    } else {
      EXPECT_TRUE(save_folders_.empty()) << "no save dialog";
    }
    EXPECT_EQ(Entries(start_dir_), before) << "no other file written";
    EXPECT_FALSE(Received(kClosingCmd));
    EXPECT_FALSE(w.StatusPanelVisible());
    EXPECT_TRUE(w.SettingsLinkEnabled());
    EXPECT_EQ(w.ReadDown(), c.searching);
    EXPECT_EQ(w.TimerEnabled(), c.searching);
    if (!c.searching) {
      EXPECT_GE(RowOf("late.zarvel"), 0) << "the list was refreshed";
    }
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(bridges_->AnyOpen());
    window_.reset();
    std::filesystem::remove(late);
  }
}

TEST_F(ReadoutTest, BothAreaButtonsUpNeverConnects) {
  UseWatchedUnit(kKindF149);
  TForm_PU_Main& w = OpenIn(start_dir_);
  SelectAreas(false, false);
  Click("SpeedButton_Read");
  w.Timer_FindZarvelTimer();

  EXPECT_EQ(w.Cmd(), kReadError);
  EXPECT_EQ(w.Hint(), "Не выбраны данные для чтения");
  EXPECT_TRUE(save_folders_.empty());
  EXPECT_EQ(bridges_->opens(), 1) << "only the search reached the unit";
  EXPECT_EQ(commands_, std::vector<std::uint8_t>{kHandshakeCmd});
  EXPECT_FALSE(w.ReadDown());
  EXPECT_FALSE(w.StatusPanelVisible());
  EXPECT_TRUE(w.SettingsLinkEnabled());
  EXPECT_FALSE(bridges_->AnyOpen());
}

// The chosen target cannot be written: a message box names it with the
// reason, the window ends as after a read-out, and what is under that name
// stays as it was.
TEST_F(ReadoutTest, UnwritableTargetIsReportedAndKeepsWhatIsThere) {
  struct Case {
    const char* what;
    const char* target;  // inside the start folder
    bool folder;         // a folder of that name is there before
    const char* message;
  };
  const Case cases[] = {
      {"folder missing", "missing/unit.zarvel", false,
       "Не удалось создать файл %s: папка не найдена"},
      {"a folder under that name", "old.zarvel", true,
       "Не удалось записать файл %s: это папка"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseWatchedUnit(kKindF149);
    const std::string target = start_dir_ + "/" + c.target;
    if (c.folder) std::filesystem::create_directories(target + "/inner");
    save_answer_ = target;
    errors_.clear();
    TForm_PU_Main& w = OpenIn(start_dir_);
    Click("SpeedButton_Read");
    w.Timer_FindZarvelTimer();

    std::string expected = c.message;
    expected.replace(expected.find("%s"), 2, target);
    EXPECT_EQ(errors_, std::vector<std::string>{expected});
    if (c.folder) {
      EXPECT_TRUE(std::filesystem::is_directory(target + "/inner"));
    } else {
      EXPECT_FALSE(std::filesystem::exists(target));
    }
    EXPECT_EQ(w.Cmd(), kNoFileCmd);
    EXPECT_FALSE(w.ReadDown());
    EXPECT_FALSE(w.StatusPanelVisible());
    EXPECT_TRUE(w.SettingsLinkEnabled());
    EXPECT_FALSE(bridges_->AnyOpen());
    window_.reset();
  }
}

}  // namespace
}  // namespace tavlin::testing
