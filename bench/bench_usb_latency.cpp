// What the USB bridge's latency timer costs an upload: the `usb` backend on
// an FT232R model (short replies wait for the latency timer, 62 bytes go at
// once) in front of the emulated unit, all on a virtual clock. Counter per
// run: upload_ms, the virtual time of a full upload (program and settings)
// at the latency timer in the benchmark's argument. The host's own cost of
// a short timer (status packets every period) is not in this model: the
// test guest of scripts/usb-vm-test measures it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "emulator/bootloader_unit.h"
#include "emulator/ft232r_model.h"
#include "link/ftdi_bridge.h"
#include "program/twriteprg_149.h"
#include "program/twriteprg_2419.h"
#include "tests/support/fake_window.h"
#include "tests/support/worker_rig.h"

namespace tavlin {
namespace {

// One bulk transfer on a full-speed bus: a frame of 1 ms.
constexpr std::uint64_t kFrameMs = 1;

// The USB stack with our FT232R model on it and the unit behind the chip.
class ModelBus final : public FtdiUsb {
 public:
  ModelBus(VirtualClock& clock, BootloaderUnit& unit)
      : clock_(clock), unit_(unit) {}
  std::vector<FtdiDeviceInfo> List(std::uint16_t, std::uint16_t) override {
    FtdiDeviceInfo d;
    d.vendor_id = kFt232rVendorId;
    d.product_id = kFt232rProductId;
    d.description = "USB Zarvel";
    d.strings_read = true;
    return {d};
  }
  int Open(std::size_t, bool*, std::string*) override { return 0; }
  void Close() override {}
  int BulkIn(std::uint8_t* buffer, int size, int timeout_ms,
             int* transferred) override {
    const std::uint64_t deadline = clock_.NowMs() + timeout_ms;
    for (;;) {
      const std::uint64_t now = clock_.NowMs();
      std::uint8_t bytes[4096];
      const std::size_t n = unit_.Take(bytes, sizeof bytes, now);
      chip_.FromSerial(bytes, n);
      std::vector<std::uint8_t> packets = chip_.TakeInPackets(now);
      if (!packets.empty()) {
        const std::size_t count =
            std::min(packets.size(), static_cast<std::size_t>(size));
        std::copy_n(packets.begin(), count, buffer);
        *transferred = static_cast<int>(count);
        clock_.Advance(kFrameMs);
        return kUsbOk;
      }
      if (now >= deadline) {
        *transferred = 0;
        return kUsbErrorTimeout;
      }
      const std::uint64_t next =
          std::min({chip_.NextInAt(now), unit_.NextReadyAt(), deadline});
      clock_.Advance(std::max<std::uint64_t>(next, now + 1) - now);
    }
  }
  int BulkOut(const std::uint8_t* data, int size, int,
              int* transferred) override {
    unit_.Receive(data, static_cast<std::size_t>(size), clock_.NowMs());
    *transferred = size;
    clock_.Advance(kFrameMs);
    return kUsbOk;
  }
  int MaxPacketSize() override { return kFt232rPacketSize; }
  void Reset() override {}
  void Purge() override {
    chip_.Control(0x40, kFtReset, 1, 1, 0);
    unit_.DropPending();
  }
  void SetLatencyTimer(std::uint8_t ms) override {
    chip_.Control(0x40, kFtSetLatencyTimer, ms, 1, 0);
  }
  bool GetLatencyTimer(std::uint8_t* ms) override {
    *ms = chip_.latency_ms();
    return true;
  }

 private:
  VirtualClock& clock_;
  BootloaderUnit& unit_;
  Ft232rModel chip_;
};

// The operator's latency timer wherever the procedure sets the unit's.
class LatencyBridge final : public ForwardingBridge {
 public:
  LatencyBridge(std::unique_ptr<Bridge> inner, std::uint8_t ms)
      : ForwardingBridge(std::move(inner)), ms_(ms) {}
  void SetLatencyTimer(std::uint8_t) override {
    ForwardingBridge::SetLatencyTimer(ms_);
  }

 private:
  std::uint8_t ms_;
};

class LatencyFactory final : public BridgeFactory {
 public:
  LatencyFactory(BridgeFactory& inner, std::uint8_t ms)
      : inner_(inner), ms_(ms) {}
  std::unique_ptr<Bridge> Create() override {
    return std::make_unique<LatencyBridge>(inner_.Create(), ms_);
  }
  std::string Spec() const override { return inner_.Spec(); }

 private:
  BridgeFactory& inner_;
  std::uint8_t ms_;
};

template <class Thread>
void BM_UsbUpload(benchmark::State& state, const KindLayout& layout) {
  testing::FakeWindow window;
  window.current_kind = layout.kind;
  window.program_selected = true;
  window.settings_selected = true;
  window.image = testing::MakeImage(layout, true, true);
  const FirmwareImage& image = window.image;
  const auto latency = static_cast<std::uint8_t>(state.range(0));

  double upload_ms = 0;
  for (auto _ : state) {
    VirtualClock clock;
    BootloaderUnit unit(layout.kind);
    FtdiBridgeFactory usb(clock, {}, "usb", [&clock, &unit] {
      return std::make_unique<ModelBus>(clock, unit);
    });
    LatencyFactory factory(usb, latency);
    InPlaceSynchronizer sync;
    JobEnvironment env;
    env.sync = &sync;
    env.bridges = &factory;
    env.clock = &clock;
    window.upload_down = true;
    Thread thread(window, env);
    thread.Execute();
    upload_ms += static_cast<double>(clock.NowMs());
    const std::vector<std::uint8_t> area = unit.ProgramArea();
    if (window.cmd != "Файл открыт" ||
        !std::equal(area.begin(), area.end(), image.data() + kHeaderSize)) {
      state.SkipWithError("upload failed");
    }
  }
  state.counters["upload_ms"] =
      upload_ms / static_cast<double>(state.iterations());
}

void BM_UsbUploadF149(benchmark::State& state) {
  BM_UsbUpload<TWritePRG_149>(state, kF149Layout);
}
void BM_UsbUploadF2419(benchmark::State& state) {
  BM_UsbUpload<TWritePRG_2419>(state, kF2419Layout);
}
BENCHMARK(BM_UsbUploadF149)
    ->ArgName("latency_ms")
    ->Arg(16)
    ->Arg(4)
    ->Arg(2)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UsbUploadF2419)
    ->ArgName("latency_ms")
    ->Arg(16)
    ->Arg(4)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavlin

BENCHMARK_MAIN();
