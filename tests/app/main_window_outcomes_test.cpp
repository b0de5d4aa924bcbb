// How an upload ends, seen on the main window: every way the unit can
// refuse or stay silent, the texts left on screen, the state of the
// progress strip, the settings link and the upload button, whether the
// unit got its closing command, and that the line is always released.
#include <QAbstractButton>
#include <QLabel>
#include <filesystem>

#include "tests/app/job_fixture.h"

namespace tavlin::testing {
namespace {

constexpr const char* kF149File = "F149_m1.10v_prog_set.zarvel";
constexpr const char* kF2419File = "F2419_m2.1v_prog_set.zarvel";

constexpr const char* kFlashing = "Прошивка БОИ...";
constexpr const char* kDoneCmd = "Файл открыт";
constexpr const char* kDoneHint =
    "Для прошивки БОИ Zarvel нажмите кнопку \"ОБНОВИТЬ\".";
constexpr const char* kWriteError = "Ошибка записи!";
constexpr const char* kConnectError = "Ошибка подключения...";
constexpr const char* kNoModeHint =
    "Недоступен режим программирования.\nПерезагрузите БОИ!";
constexpr const char* kWrongKindHint =
    "Несоответствие версии загрузчика программе.";

using UploadOutcomeTest = JobTest;

struct UploadCase {
  const char* name;
  UnitKind kind;
  const char* faults;  // fault list of the unit
  const char* cmd;     // Label_Cmd and Label_Hint at the end
  const char* hint;
  bool strip;        // Panel_Status visible
  bool link;         // Label_Melvo enabled
  bool upload_down;  // SpeedButton_Upload down
  bool searching;    // the search timer armed again
  bool closing;      // the unit received 0x22
  // Label_Cmd when the closing command arrived; nullptr: not checked.
  const char* cmd_at_closing = nullptr;
  // The idle or failure texts came only after this much clock time past
  // the unit's last frame.
  std::uint64_t pause_ms = 0;
};

TEST_F(UploadOutcomeTest, EndsOfAnUploadThroughTheSearchTick) {
  const UploadCase cases[] = {
      {"F149 success", kKindF149, "", kDoneCmd, kDoneHint, false, true, false,
       false, true, kFlashing, 2000},
      {"F149 first small segment erase refused", kKindF149,
       "refuse cmd=0x2E nth=1", kWriteError, "Ошибка стирания 0x1000", true,
       false, true, false, false},
      {"F149 large segment erase refused", kKindF149, "refuse cmd=0x2E nth=4",
       kWriteError, "Ошибка стирания1200", true, false, true, false, false},
      {"F149 erase check refused", kKindF149, "refuse cmd=0x26", kWriteError,
       "Ошибка проверки стирания", true, false, true, false, false},
      // A block-write failure keeps its texts through the finishing pause
      // and then gives the window back.
      {"F149 program block refused", kKindF149, "refuse cmd=0x28 addr=0x1500",
       kWriteError, "Ошибка записи по адресу1500", false, true, false, false,
       false, nullptr, 2000},
      {"F149 second settings block refused", kKindF149, "refuse cmd=0x34 nth=2",
       kWriteError, "Ошибка записи по адресу0079", false, true, false, false,
       false, nullptr, 2000},
      {"F149 worker's handshake unanswered", kKindF149,
       "silence cmd=0x20 nth=2", kConnectError, kNoModeHint, false, true, false,
       false, false},
      {"F149 worker's handshake garbled", kKindF149, "garble cmd=0x20 nth=2",
       kConnectError, "Сбой контрольной суммы ответа БОИ.", false, true, false,
       false, false},
      // The search itself failing keeps searching with the button down.
      {"F149 search handshake unanswered", kKindF149, "silence cmd=0x20 nth=1",
       kConnectError, kNoModeHint, false, true, true, true, false},
      {"F149 search meets another kind", kKindF149, "kind 13 nth=1",
       kConnectError, kWrongKindHint, false, true, true, true, true},

      {"F2419 success", kKindF2419, "", kDoneCmd, kDoneHint, false, true, false,
       false, true, kFlashing, 2000},
      // A refused erase is shown and the program written all the same; the
      // command line keeps the failure until the finishing step.
      {"F2419 erase refused, rest written", kKindF2419, "refuse cmd=0x24",
       kDoneCmd, kDoneHint, false, true, false, false, true, kWriteError, 2000},
      {"F2419 erase check refused, rest written", kKindF2419,
       "refuse cmd=0x26 code=0x03", kDoneCmd, kDoneHint, false, true, false,
       false, true, kWriteError, 2000},
      {"F2419 program check refused", kKindF2419, "refuse cmd=0x28 code=0x03",
       kWriteError, "Ошибка записи 03", true, false, true, false, false},
      {"F2419 settings refused", kKindF2419, "refuse cmd=0x34", kWriteError,
       "Ошибка записи 05", true, false, true, false, false},
      {"F2419 worker meets another kind", kKindF2419, "kind 13 nth=2",
       kConnectError, kWrongKindHint, false, true, false, false, false},
  };
  for (const UploadCase& c : cases) {
    SCOPED_TRACE(c.name);
    UseWatchedUnit(c.kind, c.faults);
    TForm_PU_Main& w = OpenIn(ExamplesDir());
    DoubleClick(c.kind == kKindF149 ? kF149File : kF2419File);
    Click("SpeedButton_Upload");
    ASSERT_TRUE(w.TimerEnabled());
    w.Timer_FindZarvelTimer();

    EXPECT_EQ(Text("Label_Cmd"), c.cmd);
    EXPECT_EQ(Text("Label_Hint"), c.hint);
    EXPECT_EQ(Find<QWidget>("Panel_Status")->isVisibleTo(&w), c.strip);
    EXPECT_EQ(Find<QWidget>("Label_Melvo")->isEnabled(), c.link);
    EXPECT_EQ(Checked("SpeedButton_Upload"), c.upload_down);
    EXPECT_EQ(w.TimerEnabled(), c.searching);
    EXPECT_EQ(Received(kClosingCmd), c.closing);
    if (c.cmd_at_closing != nullptr) {
      EXPECT_EQ(cmd_at_closing_, c.cmd_at_closing);
    }
    if (c.pause_ms > 0) {
      EXPECT_GE(clock_.NowMs() - last_frame_ms_, c.pause_ms);
    }
    EXPECT_FALSE(bridges_->AnyOpen());
    EXPECT_EQ(bridges_->opens(), bridges_->closes());
    window_.reset();
  }
}

// The worker finds no bridge to open (the unit went away between the
// search and the worker): the failure hint stays, nothing is written and
// the window is given back with the button raised.
TEST_F(UploadOutcomeTest, WorkerThatCannotOpenTheBridgeRestoresTheWindow) {
  class VanishingFactory final : public BridgeFactory {
   public:
    explicit VanishingFactory(SimBridgeFactory& sim) : sim_(sim) {}
    std::unique_ptr<Bridge> Create() override {
      if (++created_ == 2) sim_.SetPresent(false);
      return sim_.Create();
    }
    std::string Spec() const override { return sim_.Spec(); }

   private:
    SimBridgeFactory& sim_;
    int created_ = 0;
  };
  UseWatchedUnit(kKindF149);
  VanishingFactory vanishing(*bridges_);
  MainWindowDeps deps = Deps();
  deps.bridges = &vanishing;
  WriteText(IniPath(), "[Настройки]\nВид списка файлов=3\nРабочая директория=" +
                           ExamplesDir() + "\n");
  window_ = std::make_unique<TForm_PU_Main>(deps);
  TForm_PU_Main& w = *window_;
  DoubleClick(kF149File);
  Click("SpeedButton_Upload");
  w.Timer_FindZarvelTimer();

  // The job has ended: the command line says so, not "Прошивка БОИ...".
  EXPECT_EQ(w.Cmd(), "Ошибка подключения...");
  EXPECT_EQ(w.Hint(), "Ошибка подключения БОИ.");
  EXPECT_FALSE(w.StatusPanelVisible());
  EXPECT_TRUE(w.SettingsLinkEnabled());
  EXPECT_FALSE(w.UploadDown());
  EXPECT_FALSE(w.TimerEnabled());
  EXPECT_EQ(bridges_->opens(), 1) << "only the search reached the unit";
  EXPECT_FALSE(bridges_->AnyOpen());
  EXPECT_FALSE(Received(kEraseSegmentCmd));
}

// A program-only file with only the settings button down: there is nothing
// to write, so the worker does not connect at all.
TEST_F(UploadOutcomeTest, NothingSelectedToWriteNeverConnects) {
  UseWatchedUnit(kKindF149);
  TForm_PU_Main& w = OpenIn(ExamplesDir());
  DoubleClick("F149_m1.9v_prog.zarvel");
  SelectAreas(false, true);
  Click("SpeedButton_Upload");
  w.Timer_FindZarvelTimer();

  EXPECT_EQ(w.Cmd(), "Ошибка записи!");
  EXPECT_EQ(w.Hint(), "Не выбраны данные для загрузки");
  EXPECT_FALSE(w.UploadDown());
  EXPECT_FALSE(w.StatusPanelVisible());
  EXPECT_TRUE(w.SettingsLinkEnabled());
  EXPECT_FALSE(w.TimerEnabled());
  EXPECT_EQ(bridges_->opens(), 1) << "only the search reached the unit";
  EXPECT_EQ(commands_, std::vector<std::uint8_t>{kHandshakeCmd});
  EXPECT_FALSE(bridges_->AnyOpen());
}

// The chosen file changed on disk after it was chosen: the search stops with
// the loader's reason and the unit's memory is never erased.
TEST_F(UploadOutcomeTest, FileGoneOrCutAfterChoosingErasesNothing) {
  const std::string name = kF149File;
  const std::vector<std::uint8_t> whole = ReadBytes(ExamplesDir() + "/" + name);
  struct Case {
    const char* what;
    std::size_t keep;  // bytes left in the file; 0: the file removed
    const char* cmd;
    const char* hint;  // "%s": the file's path
  };
  const Case cases[] = {
      {"removed", 0, "Ошибка файла!", "Не удалось открыть файл %s"},
      {"cut to 1000 bytes", 1000, "Ошибка файла!",
       "Файл короче, чем указано в его заголовке: программа в нём неполная."},
      // Shorter than the header itself: the header promises 8 bytes.
      {"cut to 4 bytes", 4, "Ошибка файла!",
       "Файл короче, чем указано в его заголовке: ожидалось 8 байт, в файле "
       "4."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UseWatchedUnit(kKindF149);
    const std::vector<std::uint8_t> program_before =
        bridges_->unit().ProgramArea();
    const std::string path = start_dir_ + "/" + name;
    WriteBytes(path, whole);
    TForm_PU_Main& w = OpenIn(start_dir_);
    DoubleClick(name);
    if (c.keep == 0) {
      std::filesystem::remove(path);
    } else {
      WriteBytes(path, std::vector<std::uint8_t>(whole.begin(),
                                                 whole.begin() + c.keep));
    }
    Click("SpeedButton_Upload");
    w.Timer_FindZarvelTimer();

    std::string hint = c.hint;
    if (const auto at = hint.find("%s"); at != std::string::npos)
      hint.replace(at, 2, path);
    EXPECT_EQ(w.Cmd(), c.cmd);
    EXPECT_EQ(w.Hint(), hint);
    EXPECT_FALSE(w.UploadDown());
    EXPECT_FALSE(w.TimerEnabled());
    EXPECT_FALSE(w.StatusPanelVisible());
    EXPECT_TRUE(w.SettingsLinkEnabled());
    EXPECT_FALSE(Received(kEraseSegmentCmd));
    EXPECT_FALSE(Received(kClosingCmd));
    EXPECT_TRUE(bridges_->unit().ProgramArea() == program_before);
    EXPECT_FALSE(bridges_->AnyOpen());
    window_.reset();
  }
}

// An F149 file of 59912 bytes whose header also marks settings: its size
// presets the program alone, and the whole program is written; asking for
// the settings too stops the search with a text naming them.
TEST_F(UploadOutcomeTest, ShortFileStopsOnlyWhenASelectedAreaIsCut) {
  const std::string name = kF149File;
  const std::vector<std::uint8_t> whole = ReadBytes(ExamplesDir() + "/" + name);
  ASSERT_EQ(whole.size(), kF149Layout.FullFileSize());
  const std::vector<std::uint8_t> cut(
      whole.begin(), whole.begin() + kF149Layout.ProgramFileSize());
  ASSERT_EQ(cut[kHdrSettingsMark], kSettingsMark);
  for (bool with_settings : {false, true}) {
    SCOPED_TRACE(with_settings);
    UseWatchedUnit(kKindF149);
    const std::vector<std::uint8_t> program_before =
        bridges_->unit().ProgramArea();
    const std::string path = start_dir_ + "/" + name;
    WriteBytes(path, cut);
    TForm_PU_Main& w = OpenIn(start_dir_);
    DoubleClick(name);
    EXPECT_TRUE(w.ProgramSelected());
    EXPECT_FALSE(w.SettingsSelected());
    if (with_settings) Click("SpeedButton_SET");
    Click("SpeedButton_Upload");
    w.Timer_FindZarvelTimer();
    if (with_settings) {
      EXPECT_EQ(w.Cmd(), "Ошибка файла!");
      EXPECT_EQ(w.Hint(),
                "Файл короче, чем указано в его заголовке: настройки в нём "
                "неполные.");
      EXPECT_FALSE(Received(kEraseSegmentCmd));
      EXPECT_TRUE(bridges_->unit().ProgramArea() == program_before);
    } else {
      EXPECT_TRUE(Received(kEraseSegmentCmd));
      EXPECT_TRUE(
          bridges_->unit().ProgramArea() ==
          std::vector<std::uint8_t>(cut.begin() + kHeaderSize, cut.end()));
    }
    EXPECT_FALSE(bridges_->AnyOpen());
    window_.reset();
  }
}

}  // namespace
}  // namespace tavlin::testing
