// The link options shared by upload and read: --bridge, --trace and the
// options for tests (--virtual-clock, --sim-faults), hidden from --help.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <ostream>
#include <string>

#include "link/bridge.h"
#include "link/clock.h"

namespace tavlin::cli {

// The latency timer of tavlin-cli upload and read (see LinkOptions). An
// F149 upload waits for some 600 short replies, each held by the chip until
// its timer expires. Measured on the FT232R model in the test guest (three
// runs within 0.1 s of each other), an F149 upload took 15.8 s at 16 ms,
// 6.1 s at 4 ms, 5.4 s at 2 ms and 6.6 s at 1 ms; an F2419 upload 4.4, 4.3
// and 4.7 s at 16, 4 and 2 ms. 4 ms takes three fifths off the F149 upload;
// 2 ms buys it another tenth and costs F2419 as much, and at 1 ms the
// chip's status packets cost the host more than they save.
inline constexpr int kCliLatencyMs = 4;

struct LinkOptions {
  std::string bridge = "usb";
  bool trace = false;
  // The bridge's latency timer in ms: how long the chip holds a short reply
  // before it sends it. The window keeps the unit's 16 ms; the command
  // line defaults to kCliLatencyMs.
  int latency_ms = kCliLatencyMs;
  // For tests: time passes only when something waits, so the search's
  // seconds and the link's time-outs cost nothing.
  bool virtual_clock = false;
  // For tests: a fault list for the emulated unit of --bridge sim:...
  std::string sim_faults;
};

void AddLinkOptions(CLI::App& command, LinkOptions& options);

// The clock and bridges a job runs on.
class Link {
 public:
  Clock& clock() { return *clock_; }
  BridgeFactory& bridges() { return *bridges_; }

 private:
  friend int MakeLink(const LinkOptions&, Link&, std::ostream&);
  std::unique_ptr<Clock> own_clock_;
  Clock* clock_ = nullptr;
  std::unique_ptr<BridgeFactory> backend_;
  std::unique_ptr<BridgeFactory> tracer_;
  std::unique_ptr<BridgeFactory> latency_;
  BridgeFactory* bridges_ = nullptr;
};

// Fills `link`; returns kExitOk, or kExitUsage after a message on `err`.
int MakeLink(const LinkOptions& options, Link& link, std::ostream& err);

}  // namespace tavlin::cli
