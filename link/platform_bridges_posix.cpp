/*
 * Posix bridge backends: a spec accepted by ParseUsbBridgeSpec gets a factory over the FTDI
 * library, and any tty path gets a serial-device factory.
 */
#include "link/ftdi_bridge.h"
#include "link/platform_bridges.h"
#include "link/tty_bridge.h"

namespace tavlin {

std::unique_ptr<BridgeFactory> MakeUsbBridgeFactory(const std::string& spec,
                                                    Clock& clock) {
  FtdiSelector usb;
  // A spec the parser rejects gives nullptr, the answer for a spec that is not USB.
  if (!ParseUsbBridgeSpec(spec, &usb)) return nullptr;
  return std::make_unique<FtdiBridgeFactory>(clock, usb, spec);
}

std::unique_ptr<BridgeFactory> MakeTtyBridgeFactory(const std::string& path,
                                                    Clock& clock) {
  return std::make_unique<TtyBridgeFactory>(path, clock);
}

}  // namespace tavlin
