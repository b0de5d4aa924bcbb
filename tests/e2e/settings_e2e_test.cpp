// The settings link end to end: tavlin-cli against tavlin-sim --mode run on a
// real pseudo-terminal (raw mode, parity and stop bits, time-outs).
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavlin {
namespace {

const std::string kSim = TAVLIN_BIN_DIR "/tavlin-sim";
const std::string kCli = TAVLIN_BIN_DIR "/tavlin-cli";

// tavlin-sim --mode run; the pty path is its first stdout line. Always ended.
class RunningSim {
 public:
  explicit RunningSim(std::vector<std::string> extra = {}) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{kSim, "--mode", "run"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) !=
        0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (pid_ > 0) path_ = FirstLine(out[0]);
    close(out[0]);
  }
  ~RunningSim() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 300; ++i) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  const std::string& path() const { return path_; }

 private:
  static std::string FirstLine(int fd) {
    std::string line;
    char c;
    pollfd pfd{fd, POLLIN, 0};
    while (poll(&pfd, 1, 5000) > 0 && read(fd, &c, 1) == 1 && c != '\n') {
      line += c;
    }
    return line;
  }
  pid_t pid_ = -1;
  std::string path_;
};

struct CliResult {
  int exit_code = -1;
  std::string out;
};

CliResult RunCli(const std::string& args) {
  CliResult r;
  const std::string command = kCli + " " + args + " 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) r.out += buf;
  const int status = pclose(pipe);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

class SettingsE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::filesystem::exists(kSim) || !std::filesystem::exists(kCli)) {
      GTEST_SKIP() << "tavlin-sim or tavlin-cli not built";
    }
  }
};

TEST_F(SettingsE2eTest, IdentPrintsBothRecords) {
  RunningSim sim;
  ASSERT_FALSE(sim.path().empty());
  const CliResult r = RunCli("ident --port " + sim.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("Номер БОИ: 1234567\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Изготовитель: ООО Завод\n"), std::string::npos);
  EXPECT_NE(r.out.find("Дата установки РП: 05.11.09\n"), std::string::npos);
}

TEST_F(SettingsE2eTest, IdentSetWritesAndReadsBack) {
  RunningSim sim;
  ASSERT_FALSE(sim.path().empty());
  const CliResult r =
      RunCli("ident-set --port " + sim.path() +
             " --crane-number 321 --org 'Новый сервис' --unit-number 7654321"
             " --date 01.02.13");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.out.find("Номер крана: 321\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Серв. организация: Новый сервис\n"), std::string::npos);
  // The unit kept it: a fresh connection reads the same.
  const CliResult again = RunCli("ident --port " + sim.path());
  EXPECT_NE(again.out.find("Номер БОИ: 7654321\n"), std::string::npos);
  EXPECT_NE(again.out.find("Дата установки РП: 01.02.13\n"), std::string::npos);

  // A value outside its field sends nothing.
  const CliResult bad =
      RunCli("ident-set --port " + sim.path() + " --crane-number 70000");
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_NE(RunCli("ident --port " + sim.path()).out.find("Номер крана: 321"),
            std::string::npos);
}

TEST_F(SettingsE2eTest, ClockReadsAndSets) {
  RunningSim sim;
  ASSERT_FALSE(sim.path().empty());
  const CliResult read = RunCli("clock --port " + sim.path());
  EXPECT_EQ(read.exit_code, 0);
  EXPECT_EQ(read.out.substr(0, 5), "14:05") << read.out;
  EXPECT_EQ(read.out.substr(8), "  28.02.11\n");

  const CliResult set =
      RunCli("clock --port " + sim.path() + " --set '07:30:00 01.06.12'");
  EXPECT_EQ(set.exit_code, 0);
  EXPECT_EQ(set.out.substr(0, 5), "07:30") << set.out;
  EXPECT_EQ(set.out.substr(8), "  01.06.12\n");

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
  RunningSim sim({"--faults", faults});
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
