// The settings link end to end: tavlin-cli against tavlin-sim --mode run on a
// real pseudo-terminal (raw mode, parity and stop bits, time-outs).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/sim_child.h"

namespace tavlin {
namespace {

using testing_support::CliStderr;
using testing_support::kCliPath;
using testing_support::kSimPath;
using testing_support::SimChild;

// tavlin-sim --mode run with `extra` arguments.
std::vector<std::string> RunMode(std::vector<std::string> extra = {}) {
  // The mode arguments go first, so any extra arguments follow them on the command line.
  extra.insert(extra.begin(), {"--mode", "run"});
  return extra;
}

// Standard output of tavlin-cli; its error output is not part of the check.
testing_support::CliRun RunCli(const std::string& args) {
  // Error output is dropped so that the exact and substring checks see only standard output; tests
  // that need the error message call testing_support::RunCli directly.
  return testing_support::RunCli(args, CliStderr::kDropped);
}

class SettingsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Unless both programs are built, every test here is skipped rather than failed.
    if (!std::filesystem::exists(kSimPath) ||
        !std::filesystem::exists(kCliPath)) {
      GTEST_SKIP() << "tavlin-sim or tavlin-cli not built";
    }
  }
};

TEST_F(SettingsE2eTest, IdentPrintsBothRecords) {
  SimChild sim(RunMode());
  ASSERT_FALSE(sim.path().empty());
  const testing_support::CliRun r = RunCli("ident --port " + sim.path());
  EXPECT_EQ(r.exit_code, 0);
  // These are the records that a fresh simulator in run mode holds.
  EXPECT_NE(r.output.find("Номер БОИ: 1234567\n"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("Изготовитель: ООО Завод\n"), std::string::npos);
  EXPECT_NE(r.output.find("Дата установки РП: 05.11.09\n"), std::string::npos);
}

TEST_F(SettingsE2eTest, IdentSetWritesAndReadsBack) {
  SimChild sim(RunMode());
  ASSERT_FALSE(sim.path().empty());
  // The command prints the values it wrote, and the checks below match those before a separate
  // ident run reads them back from the unit.
  const testing_support::CliRun r =
      RunCli("ident-set --port " + sim.path() +
             " --crane-number 321 --org 'Новый сервис' --unit-number 7654321"
             " --date 01.02.13");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.output.find("Номер крана: 321\n"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Серв. организация: Новый сервис\n"),
            std::string::npos);
  // The unit kept it: a fresh connection reads the same.
  const testing_support::CliRun again = RunCli("ident --port " + sim.path());
  EXPECT_NE(again.output.find("Номер БОИ: 7654321\n"), std::string::npos);
  EXPECT_NE(again.output.find("Дата установки РП: 01.02.13\n"),
            std::string::npos);

  // A value outside its field sends nothing.
  const testing_support::CliRun bad =
      RunCli("ident-set --port " + sim.path() + " --crane-number 70000");
  // Crane number 70000 is rejected with exit code 2 before anything is sent, so the unit still
  // reports 321.
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(
      RunCli("ident --port " + sim.path()).output.find("Номер крана: 321"),
      std::string::npos);
}

TEST_F(SettingsE2eTest, ClockReadsAndSets) {
  SimChild sim(RunMode());
  ASSERT_FALSE(sim.path().empty());
  const testing_support::CliRun read = RunCli("clock --port " + sim.path());
  EXPECT_EQ(read.exit_code, 0);
  // Only hours and minutes in the first five characters, and everything from the two spaces before
  // the date onward, are compared; the seconds are left out.
  EXPECT_EQ(read.output.substr(0, 5), "14:05") << read.output;
  EXPECT_EQ(read.output.substr(8), "  28.02.11\n");

  const testing_support::CliRun set =
      RunCli("clock --port " + sim.path() + " --set '07:30:00 01.06.12'");
  EXPECT_EQ(set.exit_code, 0);
  EXPECT_EQ(set.output.substr(0, 5), "07:30") << set.output;
  EXPECT_EQ(set.output.substr(8), "  01.06.12\n");

  // A time with hour 25, minute 61 and second 99 is rejected as bad input with exit code 2.
  EXPECT_EQ(RunCli("clock --port " + sim.path() + " --set '25:61:99 01.06.12'")
                .exit_code,
            2);
}

TEST_F(SettingsE2eTest, SilentUnitOrMissingPortFailWithinTheTimeOuts) {
  const std::string faults =
      (std::filesystem::temp_directory_path() /
       ("tavlin_set_faults_" + std::to_string(getpid()) + ".txt"))
          .string();
  {
    FILE* f = std::fopen(faults.c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The first 0x04 command gets no answer, which makes ident fail, and any 0x12 command hangs up
    // the line, which makes clock fail.
    std::fputs("silence cmd=0x04 nth=1\nhangup cmd=0x12\n", f);
    std::fclose(f);
  }
  SimChild sim(RunMode({"--faults", faults}));
  ASSERT_FALSE(sim.path().empty());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunCli("ident --port " + sim.path()).exit_code, 1);  // no answer
  EXPECT_EQ(RunCli("clock --port " + sim.path()).exit_code, 1);  // hang-up
  // Both failing runs together must end within five seconds.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::filesystem::remove(faults);

  EXPECT_EQ(RunCli("ident --port /nonexistent/tty").exit_code, 3);
  // A missing port would give 3, so exit code 2 shows that --set-pc together with --set is refused
  // before the port named sim is looked up.
  EXPECT_EQ(
      RunCli("clock --set-pc --set '00:00:00 01.01.00' --port sim").exit_code,
      2);
}

// tavlin-sim --mode run with the fault list `text`.
class FaultyUnit {
 public:
  // The fault file is written before the simulator starts, because the simulator gets its path as
  // an argument and checks the list at start-up; the destructor deletes the file.
  explicit FaultyUnit(const std::string& text)
      : path_((std::filesystem::temp_directory_path() /
               ("tavlin_cut_" + std::to_string(getpid()) + ".txt"))
                  .string()) {
    FILE* f = std::fopen(path_.c_str(), "w");
    if (f != nullptr) {
      std::fputs(text.c_str(), f);
      std::fclose(f);
    }
    sim_ = std::make_unique<SimChild>(RunMode({"--faults", path_}));
  }
  ~FaultyUnit() { std::filesystem::remove(path_); }
  const std::string& pty() const { return sim_->path(); }

 private:
  std::string path_;
  // Held by pointer so that the simulator starts only after path_ is set and its file is written.
  std::unique_ptr<SimChild> sim_;
};

TEST_F(SettingsE2eTest, IdentSetNeverWritesBackACutRecord) {
  // The first crane record the unit sends is cut; the write is refused and
  // the unit keeps its record, which the next (whole) read shows.
  for (const char* bytes : {"3", "30", "106"}) {
    SCOPED_TRACE(bytes);
    FaultyUnit unit(std::string("short cmd=0x16 bytes=") + bytes + " nth=1\n");
    ASSERT_FALSE(unit.pty().empty());
    // The support RunCli is called directly so that its output keeps what the local wrapper drops.
    const testing_support::CliRun r = testing_support::RunCli(
        "ident-set --port " + unit.pty() + " --make КС-9");
    EXPECT_EQ(r.exit_code, 1) << r.output;
    EXPECT_NE(r.output.find("Ошибка связи!"), std::string::npos) << r.output;
    const testing_support::CliRun after = RunCli("ident --port " + unit.pty());
    // With nth=1 only the first reply is cut, so this read gets the whole record, and its values
    // are still the simulator's originals.
    EXPECT_NE(after.output.find("Марка крана: КС-7001\n"), std::string::npos)
        << after.output;
    EXPECT_NE(after.output.find("Изготовитель: Завод подъёмных машин\n"),
              std::string::npos);
    EXPECT_NE(after.output.find("Дата установки РП: 05.11.09\n"),
              std::string::npos);
  }
}

TEST_F(SettingsE2eTest, IdentSetSaysWhichRecordTheUnitTook) {
  // Only the first 0x3A command is refused; the expected output says the crane data went in and
  // the unit number did not.
  FaultyUnit unit("refuse cmd=0x3A nth=1\n");
  ASSERT_FALSE(unit.pty().empty());
  const testing_support::CliRun r = testing_support::RunCli(
      "ident-set --port " + unit.pty() + " --make КС-55 --unit-number 7654321");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.output.find("Ошибка связи!\nВ БОИ записаны данные крана\n"
                          "Номер БОИ не записан\n"),
            std::string::npos)
      << r.output;
  const testing_support::CliRun after = RunCli("ident --port " + unit.pty());
  // The read-back agrees: the new make is stored while the unit number keeps its old value.
  EXPECT_NE(after.output.find("Марка крана: КС-55\n"), std::string::npos);
  EXPECT_NE(after.output.find("Номер БОИ: 1234567\n"), std::string::npos);
}

TEST_F(SettingsE2eTest, PortMustBeASerialDevice) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("tavlin_port_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string notes = (dir / "notes.txt").string();
  {
    FILE* f = std::fopen(notes.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("заметки\n", f);
    std::fclose(f);
  }
  const std::string fifo = (dir / "pipe").string();
  // A FIFO is tried as well; opening one can block until its other end appears, and the ten-second
  // limit below would catch such a hang.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string port;
    int exit_code;
    std::string message;
  } cases[] = {
      {notes, 2, notes + " не является последовательным портом\n"},
      {fifo, 2, fifo + " не является последовательным портом\n"},
      {dir.string(), 2,
       dir.string() + " не является последовательным портом\n"},
      // A character device that is no terminal refuses the line settings.
      {"/dev/null", 2, "/dev/null не является последовательным портом\n"},
      {(dir / "absent").string(), 3,
       "Порт " + (dir / "absent").string() + " не найден\n"},
  };
  const auto start = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    // Each of the five ports is tried with all three commands, fifteen runs, and each run must
    // give that port's exit code and exact message.
    for (const char* command : {"ident", "clock", "ident-set --make КС-1"}) {
      SCOPED_TRACE(c.port + " " + command);
      const testing_support::CliRun r =
          testing_support::RunCli(std::string(command) + " --port " + c.port);
      EXPECT_EQ(r.exit_code, c.exit_code);
      EXPECT_EQ(r.output, c.message);
    }
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  // The regular file keeps its size, so no command wrote into it.
  EXPECT_EQ(std::filesystem::file_size(notes), std::string("заметки\n").size());
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tavlin
