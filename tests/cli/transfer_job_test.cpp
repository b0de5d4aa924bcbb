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

TEST_F(CliJob, ReadIntoAFolderIsAUsageError) {
  Unit(kKindF149);
  ReadOptions o;
  o.out = dir_.File("");
  EXPECT_EQ(RunRead(o, Io()), kExitUsage);
  // OUT in a folder that is not there: found before the unit is read.
  o.out = dir_.File("gone/out.zarvel");
  EXPECT_EQ(RunRead(o, Io()), kExitUsage);
  EXPECT_NE(err_.str().find("Папка для записи не найдена: "),
            std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(o.out));
  EXPECT_EQ(sim_->opens(), 0);
}

}  // namespace
}  // namespace tavlin::cli
