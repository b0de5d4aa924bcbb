// The `tty:PATH` backend: the bootloader link over a serial device in raw
// mode, such as tavlin-sim's pseudo-terminal or a bridge the kernel's serial
// driver holds. The description given to the open is not looked at: PATH is
// the device.
#pragma once

#include <memory>
#include <string>

#include "link/bridge.h"
#include "link/clock.h"

namespace tavlin {

class TtyBridgeFactory final : public BridgeFactory {
 public:
  // `clock` measures the read and write time-outs.
  TtyBridgeFactory(std::string path, Clock& clock)
      : path_(std::move(path)), clock_(clock) {}
  std::unique_ptr<Bridge> Create() override;
  std::string Spec() const override { return "tty:" + path_; }

 private:
  std::string path_;
  Clock& clock_;
};

}  // namespace tavlin
