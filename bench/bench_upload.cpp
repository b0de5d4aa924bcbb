// The tool's own work in a full upload against the in-process emulated
// unit on a virtual clock, beside the time the protocol itself needs: its
// waits (polls, pauses, the unit's replies as the emulation times them)
// and the bytes on a 1 MB/s link. Counters per run:
//   cpu_ms      CPU time of the run (tool + emulated unit)
//   protocol_ms virtual time the run's waits took
//   link_ms     bytes written and read at 1 MB/s
//   cpu_ratio   cpu_ms / (protocol_ms + link_ms), target under 0.01
//   steps       worker-to-window steps (Synchronize calls)
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "link/sim_bridge.h"
#include "program/twriteprg_149.h"
#include "program/twriteprg_2419.h"
#include "tests/support/fake_window.h"
#include "tests/support/worker_rig.h"

namespace tavlin {
namespace {

class CountingSynchronizer final : public Synchronizer {
 public:
  void Run(const std::function<void()>& step) override {
    ++steps;
    step();
  }
  long steps = 0;
};

// Counts the bytes that cross the link.
class CountingBridge final : public ForwardingBridge {
 public:
  CountingBridge(std::unique_ptr<Bridge> inner, long& bytes)
      : ForwardingBridge(std::move(inner)), bytes_(bytes) {}
  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    const std::size_t n = ForwardingBridge::Write(data, count);
    bytes_ += static_cast<long>(n);
    return n;
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    const std::size_t n = ForwardingBridge::Read(buffer, count);
    bytes_ += static_cast<long>(n);
    return n;
  }

 private:
  long& bytes_;
};

class CountingFactory final : public BridgeFactory {
 public:
  CountingFactory(BridgeFactory& inner, long& bytes)
      : inner_(inner), bytes_(bytes) {}
  std::unique_ptr<Bridge> Create() override {
    return std::make_unique<CountingBridge>(inner_.Create(), bytes_);
  }
  std::string Spec() const override { return inner_.Spec(); }

 private:
  BridgeFactory& inner_;
  long& bytes_;
};

double CpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

template <class Thread>
void BM_Upload(benchmark::State& state, const KindLayout& layout) {
  testing::FakeWindow window;
  window.current_kind = layout.kind;
  window.program_selected = true;
  window.settings_selected = true;
  window.image = testing::MakeImage(layout, true, true);
  const FirmwareImage& image = window.image;

  double cpu_ms = 0, protocol_ms = 0, link_ms = 0;
  long steps = 0;
  for (auto _ : state) {
    VirtualClock clock;
    SimBridgeFactory sim(layout.kind, clock);
    long bytes = 0;
    CountingFactory factory(sim, bytes);
    CountingSynchronizer sync;
    JobEnvironment env;
    env.sync = &sync;
    env.bridges = &factory;
    env.clock = &clock;
    window.upload_down = true;
    const double start = CpuMs();
    Thread thread(window, env);
    thread.Execute();
    cpu_ms += CpuMs() - start;
    protocol_ms += static_cast<double>(clock.NowMs());
    link_ms += static_cast<double>(bytes) / 1000.0;  // 1 MB/s: 1000 B/ms
    steps += sync.steps;
    // The unit must hold what was sent, or the figures mean nothing.
    const std::vector<std::uint8_t> area = sim.unit().ProgramArea();
    if (window.cmd != "Файл открыт" ||
        !std::equal(area.begin(), area.end(), image.data() + kHeaderSize)) {
      state.SkipWithError("upload failed");
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["cpu_ms"] = cpu_ms / n;
  state.counters["protocol_ms"] = protocol_ms / n;
  state.counters["link_ms"] = link_ms / n;
  state.counters["cpu_ratio"] = cpu_ms / (protocol_ms + link_ms);
  state.counters["steps"] = static_cast<double>(steps) / n;
}

void BM_UploadF149(benchmark::State& state) {
  BM_Upload<TWritePRG_149>(state, kF149Layout);
}
void BM_UploadF2419(benchmark::State& state) {
  BM_Upload<TWritePRG_2419>(state, kF2419Layout);
}
BENCHMARK(BM_UploadF149)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadF2419)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavlin

BENCHMARK_MAIN();
