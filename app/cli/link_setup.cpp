/*
 * Registers the link options shared by upload and read, and builds a Link from them. The Link gets
 * a clock (a virtual one for tests, otherwise the real one) and the bridge factory named by
 * --bridge, with optional emulator faults. Over that factory sits a layer that forces the latency
 * timer, and with --trace a tracing layer on top. The Link owns every layer, and bridges_ points
 * at the outermost.
 */
#include "app/cli/link_setup.h"

#include "app/cli/cli_texts.h"
#include "app/cli/commands.h"
#include "emulator/faults.h"
#include "link/bridge_factory.h"
#include "link/sim_bridge.h"
#include "link/trace_bridge.h"

namespace tavlin::cli {
namespace {

// Sets the operator's latency timer wherever the link procedure sets its
// own, so the procedure stays the window's.
class LatencyBridgeFactory final : public BridgeFactory {
 public:
  LatencyBridgeFactory(BridgeFactory& inner, std::uint8_t ms)
      : inner_(inner), ms_(ms) {}
  std::unique_ptr<Bridge> Create() override {
    class Bridge final : public ForwardingBridge {
     public:
      Bridge(std::unique_ptr<tavlin::Bridge> inner, std::uint8_t ms)
          : ForwardingBridge(std::move(inner)), ms_(ms) {}
      // The value the procedure asks for is replaced with the operator's, at the same point in its
      // sequence.
      void SetLatencyTimer(std::uint8_t) override {
        ForwardingBridge::SetLatencyTimer(ms_);
      }

     private:
      std::uint8_t ms_;
    };
    // Each bridge created wraps a fresh one from the inner factory.
    return std::make_unique<Bridge>(inner_.Create(), ms_);
  }
  std::string Spec() const override { return inner_.Spec(); }

 private:
  BridgeFactory& inner_;
  std::uint8_t ms_;
};

}  // namespace

void AddLinkOptions(CLI::App& command, LinkOptions& options) {
  command
      .add_option(
          "--bridge", options.bridge,
          "Мост: usb, usb:VID:PID, usb:desc=ОПИСАНИЕ, tty:ПУТЬ, sim:f149, "
          "sim:f2419, sim:ТИП")
      ->capture_default_str();
  command.add_flag("--trace", options.trace,
                   "Показывать каждый кадр в шестнадцатеричном виде (stderr)");
  command
      .add_option("--latency", options.latency_ms,
                  "Таймер задержки моста USB, мс (1-255)")
      ->capture_default_str()
      // The range is in the help text already; CLI11 would add it in
      // English after the type.
      ->check(CLI::Range(1, 255).description(""));
  // Hidden: for tests only.
  command.add_flag("--virtual-clock", options.virtual_clock)->group("");
  command.add_option("--sim-faults", options.sim_faults)->group("");
}

int MakeLink(const LinkOptions& options, Link& link, std::ostream& err) {
  if (options.virtual_clock) {
    // The Link owns the virtual clock; the real clock is shared and not owned.
    link.own_clock_ = std::make_unique<VirtualClock>();
    link.clock_ = link.own_clock_.get();
  } else {
    link.clock_ = &RealClock();
  }
  std::string error;
  link.backend_ = MakeBridgeFactory(options.bridge, *link.clock_, &error);
  if (!link.backend_) {
    err << error << '\n';
    return kExitUsage;
  }
  if (!options.sim_faults.empty()) {
    // Faults apply only to the emulated unit, so --sim-faults with any other bridge is a usage
    // error.
    auto* sim = dynamic_cast<SimBridgeFactory*>(link.backend_.get());
    if (sim == nullptr) {
      err << cli_texts::kFaultsNeedSim << '\n';
      return kExitUsage;
    }
    const FaultParseResult faults = LoadFaultFile(options.sim_faults);
    if (!faults.ok()) {
      err << cli_texts::kBadFaults << faults.error << '\n';
      return kExitUsage;
    }
    for (const Fault& fault : faults.faults) sim->unit().faults().Add(fault);
  }
  // The latency layer holds the backend by reference, and the tracer holds it in turn; all three
  // live in the Link.
  link.latency_ = std::make_unique<LatencyBridgeFactory>(
      *link.backend_, static_cast<std::uint8_t>(options.latency_ms));
  link.bridges_ = link.latency_.get();
  if (options.trace) {
    link.tracer_ = std::make_unique<TracingBridgeFactory>(*link.latency_, err);
    link.bridges_ = link.tracer_.get();
  }
  return kExitOk;
}

}  // namespace tavlin::cli
