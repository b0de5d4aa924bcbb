// tavlin-cli upload and read in-process against the emulated unit on a
// virtual clock: outcomes, exit codes, what reaches the unit and the files.
#include "app/cli/transfer_job.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "app/cli/commands.h"
#include "emulator/faults.h"
#include "link/sim_bridge.h"
#include "tests/cli/cli_fixture.h"

namespace tavlin::cli {
namespace {

using testing::Bytes;
using testing::MakeFile;
using testing::ReadBytes;
using testing::WriteBytes;

FirmwareImage ImageOf(const Bytes& file) {
  FirmwareImage image;
  std::copy(file.begin(), file.end(), image.data());
  return image;
}

class CliJob : public ::testing::Test {
 protected:
  void Unit(UnitKind kind) {
    sim_ = std::make_unique<SimBridgeFactory>(kind, clock_, "sim:test");
  }
  void Faults(const char* text) {
    FaultParseResult r = ParseFaults(text);
    ASSERT_TRUE(r.ok()) << r.error;
    for (const Fault& f : r.faults) sim_->unit().faults().Add(f);
  }
  JobIo Io() { return JobIo{out_, err_, false, clock_, *sim_}; }
  int Upload(const Bytes& file, bool verify = false) {
    WriteBytes(dir_.File("in.zarvel"), file);
    UploadOptions o;
    o.file = dir_.File("in.zarvel");
    o.verify = verify;
    return RunUpload(o, Io());
  }

  VirtualClock clock_;
  std::unique_ptr<SimBridgeFactory> sim_;
  std::ostringstream out_, err_;
  testing::TempDir dir_;
};

TEST_F(CliJob, UploadWritesBothAreasAndVerifiesThem) {
  for (const KindLayout* layout : {&kF149Layout, &kF2419Layout}) {
    SCOPED_TRACE(layout->name);
    Unit(layout->kind);
    const Bytes file = MakeFile(*layout, true, true);
    ASSERT_EQ(Upload(file, /*verify=*/true), kExitOk) << err_.str();
    EXPECT_NE(out_.str().find("Отключите USB!"), std::string::npos);
    EXPECT_NE(out_.str().find("Проверка пройдена"), std::string::npos);
    EXPECT_NE(out_.str().find("Загрузка завершена."), std::string::npos);

    const Bytes program(file.begin() + kHeaderSize,
                        file.begin() + layout->SettingsOffset());
    EXPECT_EQ(sim_->unit().ProgramArea(), program);
    const Bytes& settings = sim_->unit().settings();
    const auto file_settings = file.begin() + layout->SettingsOffset();
    if (layout->kind == kKindF149) {
      // Only bytes 10..1945 travel; the rest differ from the file, and the
      // verification passed all the same because it skips them.
      EXPECT_TRUE(std::equal(settings.begin() + 10, settings.begin() + 1946,
                             file_settings + 10));
      EXPECT_NE(settings[0], file_settings[0]);
    } else {
      EXPECT_TRUE(std::equal(settings.begin(), settings.end(), file_settings));
    }
  }
}

TEST_F(CliJob, AreaFlagsSelectWhatIsWritten) {
  Unit(kKindF149);
  const Bytes before = sim_->unit().settings();
  const Bytes file = MakeFile(kF149Layout, true, true);
  WriteBytes(dir_.File("in.zarvel"), file);
  UploadOptions o;
  o.file = dir_.File("in.zarvel");
  o.settings = false;
  ASSERT_EQ(RunUpload(o, Io()), kExitOk) << err_.str();
  EXPECT_EQ(sim_->unit().settings(), before);
  EXPECT_EQ(sim_->unit().ProgramArea(),
            Bytes(file.begin() + 8, file.begin() + 8 + kF149ProgramSize));
}

TEST_F(CliJob, RefusalsAndFailedRunsExitWithOne) {
  struct Case {
    UnitKind unit;
    const KindLayout* file;
    const char* faults;
    const char* said;  // in the message on stderr
  } cases[] = {
      {kKindF149, &kF149Layout, "refuse cmd=0x28 nth=3", "Ошибка записи"},
      {kKindF149, &kF149Layout, "refuse cmd=0x2E nth=2", "Ошибка стирания"},
      // The F2419 run goes on after a failed erase and may end well, but
      // its memory was not erased as asked: not reported as success.
      {kKindF2419, &kF2419Layout, "refuse cmd=0x24", "Ошибка стирания 05"},
      {kKindF2419, &kF2419Layout, "refuse cmd=0x34", "Ошибка записи 05"},
      // Found, but never usable within --wait.
      {kKindF149, &kF149Layout, "garble cmd=0x20",
       "Сбой контрольной суммы ответа БОИ."},
      {kKindF2419, &kF149Layout, "",
       "Несоответствие версии загрузчика программе."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    Unit(c.unit);
    Faults(c.faults);
    err_.str("");
    EXPECT_EQ(Upload(MakeFile(*c.file, true, true)), kExitFailed);
    EXPECT_NE(err_.str().find(c.said), std::string::npos) << err_.str();
  }
}

TEST_F(CliJob, NoUnitWithinWaitExitsWithThree) {
  Unit(kKindF149);
  sim_->SetPresent(false);
  WriteBytes(dir_.File("in.zarvel"), MakeFile(kF149Layout, true, false));
  UploadOptions o;
  o.file = dir_.File("in.zarvel");
  o.wait_seconds = 5;
  EXPECT_EQ(RunUpload(o, Io()), kExitNoUnit);
  EXPECT_NE(err_.str().find("БОИ не найден"), std::string::npos);
  EXPECT_NE(out_.str().find("Поиск БОИ Zarvel... 00:05"), std::string::npos);
  EXPECT_EQ(out_.str().find("00:06"), std::string::npos);
  EXPECT_EQ(sim_->opens(), 0);

  ReadOptions r;
  r.out = dir_.File("out.zarvel");
  r.wait_seconds = 0;
  EXPECT_EQ(RunRead(r, Io()), kExitNoUnit);
  EXPECT_FALSE(std::filesystem::exists(r.out));
}

// Without the bridge's driver no unit can be seen: the search runs its whole
// wait, then the command names the driver to install and exits as with no
// unit.
TEST_F(CliJob, MissingDriverIsNamedAndExitsWithThree) {
  struct NoDriver final : ForwardingBridge {
    NoDriver() : ForwardingBridge(nullptr) {}
    BridgeOpenResult OpenByDescription(const std::string&) override {
      return {BridgeOpenStatus::kNoDriver, "Установите драйвер моста."};
    }
    void Close() override {}
    bool IsOpen() const override { return false; }
  };
  struct NoDriverFactory final : BridgeFactory {
    std::unique_ptr<Bridge> Create() override {
      return std::make_unique<NoDriver>();
    }
    std::string Spec() const override { return "usb"; }
  } factory;
  ReadOptions r;
  r.out = dir_.File("out.zarvel");
  r.wait_seconds = 2;
  EXPECT_EQ(RunRead(r, JobIo{out_, err_, false, clock_, factory}), kExitNoUnit);
  EXPECT_EQ(err_.str(),
            "Установите драйвер моста.\n"
            "БОИ не найден за отведённое время (с): 2\n");
  EXPECT_NE(out_.str().find("Установите драйвер моста."), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(r.out));
}

// A unit that is there but held by someone else for the whole wait is not
// "no unit": the command says why it could not be used, and exits with 1.
TEST_F(CliJob, UnitHeldElsewhereForTheWholeWaitExitsWithOne) {
  Unit(kKindF149);
  std::unique_ptr<Bridge> holder = sim_->Create();
  ASSERT_TRUE(holder->OpenByDescription(kBridgeDescription).ok());
  WriteBytes(dir_.File("in.zarvel"), MakeFile(kF149Layout, true, false));
  UploadOptions o;
  o.file = dir_.File("in.zarvel");
  o.wait_seconds = 3;
  EXPECT_EQ(RunUpload(o, Io()), kExitFailed);
  EXPECT_NE(err_.str().find("БОИ найден, но работа с ним невозможна"),
            std::string::npos)
      << err_.str();
  holder->Close();
}

TEST_F(CliJob, UnusableFileExitsWithTwoAndNothingIsSent) {
  Bytes short_file = MakeFile(kF149Layout, true, true);
  short_file.resize(1000);
  Bytes unknown_kind = MakeFile(kF149Layout, true, false);
  unknown_kind[0] = 13;
  Bytes unmarked = MakeFile(kF149Layout, true, false);
  unmarked[kHdrMarkA] = 0;
  struct Case {
    const char* name;
    std::optional<Bytes> file;  // nullopt: no such file
    std::optional<bool> program, settings;
  } cases[] = {
      {"missing", std::nullopt, {}, {}},
      {"short", short_file, {}, {}},
      {"unknown kind", unknown_kind, {}, {}},
      {"unmarked", unmarked, {}, {}},
      {"program deselected", MakeFile(kF149Layout, true, false), false, {}},
      {"settings asked of a program file", MakeFile(kF2419Layout, true, false),
       false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Unit(kKindF149);
    const std::string path = dir_.File(c.name);
    if (c.file) WriteBytes(path, *c.file);
    UploadOptions o;
    o.file = path;
    o.program = c.program;
    o.settings = c.settings;
    err_.str("");
    EXPECT_EQ(RunUpload(o, Io()), kExitUsage);
    EXPECT_NE(err_.str().find("Файл нельзя загрузить"), std::string::npos);
    EXPECT_EQ(sim_->opens(), 0);
    EXPECT_TRUE(sim_->unit().frames().empty());
  }
}

// A file cut inside an area is refused only when that area is to be
// written: an F149 file of 59912 bytes marked for settings writes its whole
// program by default, and is refused, naming the settings, when they are
// asked for.
TEST_F(CliJob, ShortFileIsRefusedOnlyWhenASelectedAreaIsCut) {
  Bytes cut = MakeFile(kF149Layout, true, true);
  cut.resize(kF149Layout.ProgramFileSize());
  struct Case {
    std::optional<bool> program, settings;
    int code;
  } cases[] = {
      {{}, {}, kExitOk},         {true, {}, kExitOk},
      {{}, true, kExitUsage},    {true, true, kExitUsage},
      {false, true, kExitUsage},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.program.value_or(2) << c.settings.value_or(2));
    Unit(kKindF149);
    const Bytes settings_before = sim_->unit().settings();
    WriteBytes(dir_.File("cut.zarvel"), cut);
    UploadOptions o;
    o.file = dir_.File("cut.zarvel");
    o.program = c.program;
    o.settings = c.settings;
    err_.str("");
    EXPECT_EQ(RunUpload(o, Io()), c.code) << err_.str();
    if (c.code == kExitOk) {
      EXPECT_EQ(sim_->unit().ProgramArea(),
                Bytes(cut.begin() + kHeaderSize, cut.end()));
      EXPECT_EQ(sim_->unit().settings(), settings_before);
    } else {
      EXPECT_NE(err_.str().find("Файл нельзя загрузить: Файл короче, чем "
                                "указано в его заголовке: настройки в нём "
                                "неполные."),
                std::string::npos)
          << err_.str();
      EXPECT_EQ(sim_->opens(), 0);
    }
  }
}

TEST_F(CliJob, VerifyReportsTheFirstByteTheUnitKeptWrong) {
  struct Case {
    UnitKind kind;
    const char* faults;
    std::size_t file_offset;  // of the corrupted byte
    const char* address;
  } cases[] = {
      {kKindF149, "corrupt addr=0x1234", 8 + 0x234, "1234"},
      {kKindF149, "corrupt addr=0x20 area=settings",
       kF149Layout.SettingsOffset() + 0x20, "0020"},
      {kKindF2419, "corrupt addr=100", 8 + 100, "0064"},
      {kKindF2419, "corrupt addr=2047 area=settings",
       kF2419Layout.SettingsOffset() + 2047, "07FF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    Unit(c.kind);
    Faults(c.faults);
    const Bytes file = MakeFile(*LayoutOf(c.kind), true, true);
    err_.str("");
    EXPECT_EQ(Upload(file, /*verify=*/true), kExitFailed);
    char expected[96];
    std::snprintf(expected, sizeof expected,
                  "Расхождение по адресу %s: в файле %02X, в БОИ %02X",
                  c.address, file[c.file_offset], file[c.file_offset] ^ 1);
    EXPECT_NE(err_.str().find(expected), std::string::npos)
        << err_.str() << "\nexpected: " << expected;
  }
}

TEST_F(CliJob, ReadWritesTheSelectedAreasAsAFile) {
  struct Case {
    bool program, settings;  // flags; neither: both
    bool has_program, has_settings;
  } selections[] = {{false, false, true, true},
                    {true, false, true, false},
                    {false, true, false, true},
                    {true, true, true, true}};
  for (const KindLayout* layout : {&kF149Layout, &kF2419Layout}) {
    for (const Case& c : selections) {
      SCOPED_TRACE(::testing::Message()
                   << layout->name << " " << c.program << c.settings);
      Unit(layout->kind);
      sim_->unit().LoadImage(ImageOf(MakeFile(*layout, true, true, 9)));
      ReadOptions o;
      o.out = dir_.File("out.zarvel");
      o.program = c.program;
      o.settings = c.settings;
      ASSERT_EQ(RunRead(o, Io()), kExitOk) << err_.str();
      EXPECT_EQ(ReadBytes(o.out),
                MakeFile(*layout, c.has_program, c.has_settings, 9));
    }
  }
}

TEST_F(CliJob, FailedReadLeavesOutAsItWas) {
  struct Case {
    UnitKind kind;
    const char* faults;
  } cases[] = {{kKindF149, "refuse cmd=0x2A nth=5"},
               {kKindF149, "refuse cmd=0x32 nth=16"},
               {kKindF2419, "refuse cmd=0x32"},
               // A reply cut short with a good status byte is no read-out.
               {kKindF149, "short cmd=0x32 bytes=100 nth=3"},
               {kKindF2419, "short cmd=0x2A bytes=60000"},
               {kKindF2419, "silence cmd=0x2A"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.faults);
    for (bool existed : {true, false}) {
      Unit(c.kind);
      Faults(c.faults);
      ReadOptions o;
      o.out = dir_.File("out.zarvel");
      std::filesystem::remove(o.out);
      if (existed) WriteBytes(o.out, {'o', 'l', 'd'});
      err_.str("");
      EXPECT_EQ(RunRead(o, Io()), kExitFailed);
      EXPECT_NE(err_.str().find("Ошибка чтения"), std::string::npos)
          << err_.str();
      if (existed) {
        EXPECT_EQ(ReadBytes(o.out), (Bytes{'o', 'l', 'd'}));
      } else {
        EXPECT_FALSE(std::filesystem::exists(o.out));
      }
    }
  }
}

// OUT is judged before the unit is touched: a name that cannot be written
// ends the command with 2 and nothing read (a pipe and a name too long for
// the file system: transfer_job_posix_test.cpp).
TEST_F(CliJob, OutThatCannotBeWrittenIsAUsageError) {
  Unit(kKindF149);
  WriteBytes(dir_.File("plain"), {0});
  struct Case {
    std::string out;
    std::string said;
  } cases[] = {
      {"", "Чтение не начато: Не задано имя файла."},
      {dir_.File(""), "это папка"},
      {dir_.File("gone/out.zarvel"),
       "Чтение не начато: Не удалось создать файл " +
           dir_.File("gone/out.zarvel") + ": папка не найдена"},
      {dir_.File("plain/out.zarvel"), "папка не найдена"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    err_.str("");
    ReadOptions o;
    o.out = c.out;
    EXPECT_EQ(RunRead(o, Io()), kExitUsage);
    EXPECT_NE(err_.str().find(c.said), std::string::npos) << err_.str();
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.File("gone")));
  EXPECT_EQ(sim_->opens(), 0);
}

// --keep-complete: a read-out whose settings failed after the whole program
// arrived writes the program alone (its marks only), says what is missing
// and still exits with 1. Without the flag, or when nothing arrived whole,
// OUT stays as it was.
TEST_F(CliJob, KeepCompleteWritesTheWholeAreasAndStillFails) {
  struct Case {
    UnitKind kind;
    const char* faults;
    bool keep;
    bool written;
  } cases[] = {
      {kKindF149, "refuse cmd=0x32 nth=16", true, true},
      {kKindF2419, "refuse cmd=0x32", true, true},
      {kKindF149, "refuse cmd=0x32 nth=16", false, false},
      {kKindF149, "refuse cmd=0x2A nth=5", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.faults << " keep=" << c.keep);
    const KindLayout& layout = *LayoutOf(c.kind);
    Unit(c.kind);
    sim_->unit().LoadImage(ImageOf(MakeFile(layout, true, true, 5)));
    Faults(c.faults);
    ReadOptions o;
    o.out = dir_.File("out.zarvel");
    o.keep_complete = c.keep;
    WriteBytes(o.out, {'o', 'l', 'd'});
    err_.str("");
    EXPECT_EQ(RunRead(o, Io()), kExitFailed);
    if (c.written) {
      EXPECT_EQ(ReadBytes(o.out), MakeFile(layout, true, false, 5));
      EXPECT_NE(err_.str().find("Целые области сохранены в файл: " + o.out +
                                "\nВ файле только программа: настройки не "
                                "прочитаны.\n"),
                std::string::npos)
          << err_.str();
    } else {
      EXPECT_EQ(ReadBytes(o.out), (Bytes{'o', 'l', 'd'}));
    }
    EXPECT_NE(err_.str().find("Ошибка чтения"), std::string::npos);
  }
}

// --wait 0 is one attempt, made at once; the first attempt of any wait is
// made at once, and a sound upload holds no pause for the unplug request.
TEST_F(CliJob, SearchTriesAtOnceAndUploadHoldsNoPause) {
  Unit(kKindF149);
  ReadOptions r;
  r.out = dir_.File("out.zarvel");
  r.wait_seconds = 0;
  EXPECT_EQ(RunRead(r, Io()), kExitOk) << err_.str();
  EXPECT_EQ(ReadBytes(r.out).size(), kF149Layout.FullFileSize());

  // Every pause the job takes, in order, on the virtual clock.
  class RecordingClock final : public Clock {
   public:
    explicit RecordingClock(VirtualClock& inner) : inner_(inner) {}
    void SleepMs(std::uint32_t ms) override {
      sleeps.push_back(ms);
      inner_.SleepMs(ms);
    }
    std::uint64_t NowMs() const override { return inner_.NowMs(); }
    std::vector<std::uint32_t> sleeps;

   private:
    VirtualClock& inner_;
  };
  for (int wait : {0, 10}) {
    SCOPED_TRACE(wait);
    Unit(kKindF149);
    RecordingClock clock(clock_);
    WriteBytes(dir_.File("in.zarvel"), MakeFile(kF149Layout, true, true));
    UploadOptions o;
    o.file = dir_.File("in.zarvel");
    o.verify = false;
    o.wait_seconds = wait;
    out_.str("");
    const std::uint64_t start = clock_.NowMs();
    EXPECT_EQ(RunUpload(o, JobIo{out_, err_, false, clock, *sim_}), kExitOk)
        << err_.str();
    EXPECT_NE(out_.str().find("Поиск БОИ Zarvel... 00:00"), std::string::npos)
        << out_.str();
    EXPECT_NE(out_.str().find("Отключите USB!"), std::string::npos);
    // No timer interval before the first attempt, no 2000 ms hold at the
    // end: the run's time is the protocol's own.
    for (std::uint32_t ms : clock.sleeps) {
      EXPECT_NE(ms, 1000u);
      EXPECT_NE(ms, 2000u);
    }
    EXPECT_LT(clock_.NowMs() - start, 1000u);
  }
}

}  // namespace
}  // namespace tavlin::cli
