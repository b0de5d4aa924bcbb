// The `usb` backend on Windows: the unit's bridge through the vendor's
// driver library (FTD2XX.DLL), loaded at run time so that the program starts
// and the rest of it works on a machine without the driver. The bridge is
// opened by its product description ("USB Zarvel").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "link/bridge.h"
#include "link/clock.h"
#include "link/d2xx_api.h"

namespace tavlin {

// One bridge of the driver library's device list.
struct D2xxDeviceInfo {
  unsigned vendor_id = 0;
  unsigned product_id = 0;
  std::string serial;
  std::string description;
  unsigned long location = 0;  // the driver's location id of the USB port
  bool opened = false;         // open in some program (this one or another)
};

// The bridges the driver library sees, or nothing when the library is not
// installed or cannot list them.
std::optional<std::vector<D2xxDeviceInfo>> D2xxListDevices();

// What a failed FT_OpenEx means for the operator.
BridgeOpenResult D2xxOpenFailure(d2xx::Status status);

class D2xxBridgeFactory final : public BridgeFactory {
 public:
  // `clock` measures the read time-outs.
  explicit D2xxBridgeFactory(Clock& clock) : clock_(clock) {}
  std::unique_ptr<Bridge> Create() override;
  std::string Spec() const override { return "usb"; }

 private:
  Clock& clock_;
};

}  // namespace tavlin
