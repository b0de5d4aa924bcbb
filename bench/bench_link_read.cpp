// The F149 read-out loop (234 program blocks of 256 bytes) against the
// emulated unit in this process on a virtual clock: the time measured is
// the tool's own work per frame (building, the bridge layer, the reply
// judged and copied), plus the emulated unit answering, with no link time.
#include <benchmark/benchmark.h>

#include "firmware/firmware_image.h"
#include "link/bootloader.h"
#include "link/sim_bridge.h"

namespace {

void BM_F149ProgramReadLoop(benchmark::State& state) {
  tavlin::VirtualClock clock;
  tavlin::SimBridgeFactory factory(tavlin::kKindF149, clock);
  auto bridge = factory.Create();
  if (!tavlin::OpenBootloaderSession(*bridge, clock).ok()) {
    state.SkipWithError("handshake failed");
    return;
  }
  bridge->SetTimeouts(5000, 5000);
  tavlin::FirmwareImage image;
  for (auto _ : state) {
    for (int b = 0; b < tavlin::kF149ProgramBlocks; ++b) {
      auto status = tavlin::ReadF149ProgramBlock(
          *bridge, b, image.data() + tavlin::kHeaderSize + 256 * b);
      benchmark::DoNotOptimize(status);
    }
    factory.unit().ClearFrames();
  }
  state.SetItemsProcessed(state.iterations() * tavlin::kF149ProgramBlocks);
  state.counters["ns_per_frame"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * tavlin::kF149ProgramBlocks,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  tavlin::CloseBootloaderSession(*bridge);
}
BENCHMARK(BM_F149ProgramReadLoop)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
