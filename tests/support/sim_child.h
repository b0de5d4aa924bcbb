// The built tavlin-sim as a child process of an end-to-end test, and the
// built tavlin-cli run to its end. tavlin-sim prints the slave path of its
// pseudo-terminal as the first line of its standard output; the child is
// always ended, by SIGTERM and, when it does not go, by SIGKILL.
#pragma once

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace tavlin::testing_support {

inline const std::string kSimPath = TAVLIN_BIN_DIR "/tavlin-sim";
inline const std::string kCliPath = TAVLIN_BIN_DIR "/tavlin-cli";

class SimChild {
 public:
  // Starts tavlin-sim with `args` and waits up to 5 s for the pty path. An
  // empty path() means it could not start or refused its arguments.
  explicit SimChild(std::vector<std::string> args) {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    args.insert(args.begin(), kSimPath);
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) !=
        0) {
      pid_ = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (pid_ > 0) path_ = FirstLine(out[0], kStartTimeoutMs);
    close(out[0]);
  }
  ~SimChild() { Stop(); }
  SimChild(const SimChild&) = delete;
  SimChild& operator=(const SimChild&) = delete;

  const std::string& path() const { return path_; }

  // Exit code after SIGTERM, or -1 when it had to be killed.
  int Stop() {
    if (pid_ <= 0) return exit_code_;
    kill(pid_, SIGTERM);
    return Wait(kStopTimeoutMs);
  }

  // Waits for the child to end by itself; SIGKILL after `ms`. Its exit code,
  // or -1 when it was killed or ended by a signal.
  int Wait(int ms) {
    if (pid_ <= 0) return exit_code_;
    int status = 0;
    for (int waited = 0; waited < ms; waited += kPollMs) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return exit_code_;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
    pid_ = -1;
    exit_code_ = -1;
    return exit_code_;
  }

 private:
  static constexpr int kStartTimeoutMs = 5000;
  static constexpr int kStopTimeoutMs = 5000;
  static constexpr int kPollMs = 10;

  static std::string FirstLine(int fd, int timeout_ms) {
    std::string line;
    char c;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, timeout_ms) > 0 && read(fd, &c, 1) == 1 && c != '\n') {
      line += c;
    }
    return line;
  }

  pid_t pid_ = -1;
  int exit_code_ = -1;
  std::string path_;
};

struct CliRun {
  int exit_code = -1;  // -1 when it could not run or ended by a signal
  std::string output;
};

enum class CliStderr { kMerged, kDropped };

// Runs tavlin-cli with `args` (a shell command line) and collects its
// standard output, with its error output merged in or dropped.
inline CliRun RunCli(const std::string& args,
                     CliStderr err = CliStderr::kMerged) {
  const std::string command =
      kCliPath + " " + args +
      (err == CliStderr::kMerged ? " 2>&1" : " 2>/dev/null");
  CliRun run;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
    run.output.append(buf, n);
  const int status = pclose(pipe);
  run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

}  // namespace tavlin::testing_support
