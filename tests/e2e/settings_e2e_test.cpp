// The settings link end to end: tavlin-cli against tavlin-sim --mode run on a
// real pseudo-terminal (raw mode, parity and stop bits, time-outs).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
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
  extra.insert(extra.begin(), {"--mode", "run"});
  return extra;
}

// Standard output of tavlin-cli; its error output is not part of the check.
testing_support::CliRun RunCli(const std::string& args) {
  return testing_support::RunCli(args, CliStderr::kDropped);
}

class SettingsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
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
  EXPECT_NE(r.output.find("Номер БОИ: 1234567\n"), std::string::npos)
      << r.output;
  EXPECT_NE(r.output.find("Изготовитель: ООО Завод\n"), std::string::npos);
  EXPECT_NE(r.output.find("Дата установки РП: 05.11.09\n"), std::string::npos);
}

TEST_F(SettingsE2eTest, IdentSetWritesAndReadsBack) {
  SimChild sim(RunMode());
  ASSERT_FALSE(sim.path().empty());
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
  EXPECT_EQ(read.output.substr(0, 5), "14:05") << read.output;
  EXPECT_EQ(read.output.substr(8), "  28.02.11\n");

  const testing_support::CliRun set =
      RunCli("clock --port " + sim.path() + " --set '07:30:00 01.06.12'");
  EXPECT_EQ(set.exit_code, 0);
  EXPECT_EQ(set.output.substr(0, 5), "07:30") << set.output;
  EXPECT_EQ(set.output.substr(8), "  01.06.12\n");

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
    std::fputs("silence cmd=0x04 nth=1\nhangup cmd=0x12\n", f);
    std::fclose(f);
  }
  SimChild sim(RunMode({"--faults", faults}));
  ASSERT_FALSE(sim.path().empty());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunCli("ident --port " + sim.path()).exit_code, 1);  // no answer
  EXPECT_EQ(RunCli("clock --port " + sim.path()).exit_code, 1);  // hang-up
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  std::filesystem::remove(faults);

  EXPECT_EQ(RunCli("ident --port /nonexistent/tty").exit_code, 1);
  EXPECT_EQ(
      RunCli("clock --set-pc --set '00:00:00 01.01.00' --port sim").exit_code,
      2);
}

}  // namespace
}  // namespace tavlin
