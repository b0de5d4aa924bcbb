#include "link/ftdi_bridge.h"
#include "link/platform_bridges.h"
#include "link/tty_bridge.h"

namespace tavlin {

std::unique_ptr<BridgeFactory> MakeUsbBridgeFactory(Clock& clock) {
  return std::make_unique<FtdiBridgeFactory>(clock);
}

std::unique_ptr<BridgeFactory> MakeTtyBridgeFactory(const std::string& path,
                                                    Clock& clock) {
  return std::make_unique<TtyBridgeFactory>(path, clock);
}

}  // namespace tavlin
