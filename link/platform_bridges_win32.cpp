/*
 * Windows bridge backends: only the exact spec "usb" gets a factory over the vendor driver
 * library, and no tty backend exists.
 */
#include "link/d2xx_bridge.h"
#include "link/platform_bridges.h"

namespace tavlin {

std::unique_ptr<BridgeFactory> MakeUsbBridgeFactory(const std::string& spec,
                                                    Clock& clock) {
  if (spec != "usb") return nullptr;
  return std::make_unique<D2xxBridgeFactory>(clock);
}

std::unique_ptr<BridgeFactory> MakeTtyBridgeFactory(const std::string&,
                                                    Clock&) {
  // nullptr marks the tty backend as absent on this system.
  return nullptr;
}

}  // namespace tavlin
