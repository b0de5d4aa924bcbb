// Wall time of an F149 upload and read-out from the command line, against
// the emulated unit served on a pseudo-terminal with the real clock, two
// ways in one run:
//   BM_*_WindowTiming   the window's search and finishing rules, as the
//                       command line used to follow them: the first
//                       attempt one timer interval after the start, and a
//                       programming run holding "Отключите USB!" for its
//                       2000 ms pause;
//   BM_*_CommandLine    tavlin-cli's own jobs (RunUpload, RunRead): the
//                       first attempt at once and no finishing pause.
// Uploads run without the read-back in both, so the two differ only in
// those waits; BM_Upload_CommandLineVerified adds tavlin-cli's default
// read-back.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/cli/transfer_job.h"
#include "emulator/bootloader_unit.h"
#include "emulator/pty_server.h"
#include "link/find_zarvel.h"
#include "link/job_launchers.h"
#include "link/tty_bridge.h"
#include "tests/support/fake_window.h"

namespace tavlin {
namespace {

constexpr std::uint32_t kTimerIntervalMs = 1000;

// An F149 unit in its bootloader on a pty, served by a thread of its own.
class PtyUnit {
 public:
  PtyUnit() : unit_(kKindF149) {
    std::string error;
    server_ = PtyServer::Open(&error);
    if (server_) {
      thread_ =
          std::thread([this] { server_->Serve(unit_, RealClock(), stop_); });
    }
  }
  ~PtyUnit() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  bool ok() const { return server_ != nullptr; }
  std::string path() const { return server_->slave_path(); }

 private:
  BootloaderUnit unit_;
  std::unique_ptr<PtyServer> server_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A whole F149 file (program and settings) in the temp folder.
std::string F149File() {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("tavlin-bench-" + std::to_string(::getpid()) + ".zarvel"))
          .string();
  std::vector<char> bytes(kF149Layout.FullFileSize());
  bytes[kHdrKind] = static_cast<char>(kKindF149);
  bytes[kHdrMarkA] = static_cast<char>(kF149Layout.mark_a);
  bytes[kHdrMarkB] = static_cast<char>(kF149Layout.mark_b);
  bytes[kHdrSettingsMark] = static_cast<char>(kSettingsMark);
  for (std::size_t i = kHeaderSize; i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(i * 29 + 7);
  std::ofstream(path, std::ios::binary).write(bytes.data(), bytes.size());
  return path;
}

// The search as the window runs it: a tick every interval, the first one
// interval after the start, the finishing pause held.
bool WindowTimingJob(bool upload, const std::string& tty,
                     const std::string& file, const std::string& out) {
  TtyBridgeFactory bridges(tty, RealClock());
  testing::FakeWindow window;
  InPlaceSynchronizer sync;
  InPlaceLauncher launcher;
  JobEnvironment env;
  env.sync = &sync;
  env.bridges = &bridges;
  env.clock = &RealClock();
  env.launcher = &launcher;
  window.program_selected = true;
  window.settings_selected = true;
  window.file_path = file;
  window.save_answer = out;
  if (upload) {
    window.upload_down = true;
  } else {
    window.read_down = true;
  }
  window.timer_enabled = true;
  for (int tick = 0; tick < 10 && window.timer_enabled; ++tick) {
    RealClock().SleepMs(kTimerIntervalMs);
    FindZarvelTimerTick(window, env);
  }
  return upload ? window.cmd == "Файл открыт" : window.save_dialogs == 1;
}

bool CommandLineJob(bool upload, bool verify, const std::string& tty,
                    const std::string& file, const std::string& out) {
  TtyBridgeFactory bridges(tty, RealClock());
  std::ostringstream sink_out, sink_err;
  const cli::JobIo io{sink_out, sink_err, false, RealClock(), bridges};
  if (upload) {
    cli::UploadOptions o;
    o.file = file;
    o.verify = verify;
    return cli::RunUpload(o, io) == 0;
  }
  cli::ReadOptions o;
  o.out = out;
  return cli::RunRead(o, io) == 0;
}

enum class Way { kWindowTiming, kCommandLine, kCommandLineVerified };

void BM_Job(benchmark::State& state, bool upload, Way way) {
  const std::string file = F149File();
  const std::string out = file + ".read";
  for (auto _ : state) {
    // A fresh unit for every run: after its closing command the bootloader
    // answers nothing, like the real one until it is restarted.
    state.PauseTiming();
    auto unit = std::make_unique<PtyUnit>();
    state.ResumeTiming();
    if (!unit->ok()) {
      state.SkipWithError("no pseudo-terminal");
      break;
    }
    const bool ok =
        way == Way::kWindowTiming
            ? WindowTimingJob(upload, unit->path(), file, out)
            : CommandLineJob(upload, way == Way::kCommandLineVerified,
                             unit->path(), file, out);
    state.PauseTiming();
    unit.reset();
    state.ResumeTiming();
    if (!ok) state.SkipWithError("the job failed");
  }
  std::filesystem::remove(file);
  std::filesystem::remove(out);
}

void BM_Upload_WindowTiming(benchmark::State& s) {
  BM_Job(s, true, Way::kWindowTiming);
}
void BM_Upload_CommandLine(benchmark::State& s) {
  BM_Job(s, true, Way::kCommandLine);
}
void BM_Upload_CommandLineVerified(benchmark::State& s) {
  BM_Job(s, true, Way::kCommandLineVerified);
}
void BM_Read_WindowTiming(benchmark::State& s) {
  BM_Job(s, false, Way::kWindowTiming);
}
void BM_Read_CommandLine(benchmark::State& s) {
  BM_Job(s, false, Way::kCommandLine);
}

#define TAVLIN_WALL_BENCH(fn) \
  BENCHMARK(fn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)
TAVLIN_WALL_BENCH(BM_Upload_WindowTiming);
TAVLIN_WALL_BENCH(BM_Upload_CommandLine);
TAVLIN_WALL_BENCH(BM_Upload_CommandLineVerified);
TAVLIN_WALL_BENCH(BM_Read_WindowTiming);
TAVLIN_WALL_BENCH(BM_Read_CommandLine);

}  // namespace
}  // namespace tavlin

BENCHMARK_MAIN();
