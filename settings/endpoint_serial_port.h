// The settings link's serial port wired to an emulated unit in this process.
// Waits go through the clock: a read that has nothing to take advances it by
// the read time-out, so a test on a VirtualClock costs no real time.
#pragma once

#include <memory>
#include <string>

#include "emulator/unit_endpoint.h"
#include "link/clock.h"
#include "settings/serial_port.h"

namespace tavlin {

std::unique_ptr<SerialPort> MakeEndpointSerialPort(UnitEndpoint& unit,
                                                   Clock& clock);

// Ports of one emulated unit that outlives them: the unit keeps what was
// written to it across connects. FindPort answers "sim".
class EndpointPortSource final : public SerialPortSource {
 public:
  EndpointPortSource(UnitEndpoint& unit, Clock& clock)
      : unit_(unit), clock_(clock) {}
  std::string FindPort() override { return "sim"; }
  std::unique_ptr<SerialPort> Create() override {
    return MakeEndpointSerialPort(unit_, clock_);
  }

 private:
  UnitEndpoint& unit_;
  Clock& clock_;
};

}  // namespace tavlin
