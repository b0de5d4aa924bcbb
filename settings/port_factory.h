// The settings link's ports chosen by one port string, the same for tavlin,
// tavlin-cli and the tests:
//   ""     find the unit's port (the device named "Zarvel USB Serial Port")
//   "sim"  the emulated running unit in this process
//   PATH   a serial device (tavlin-sim's pseudo-terminal, /dev/ttyUSB0)
#pragma once

#include <memory>
#include <string>

#include "link/clock.h"
#include "settings/serial_port.h"

namespace tavlin {

// `clock` serves the time-outs (and the emulated unit's time for "sim").
std::unique_ptr<SerialPortSource> MakeSerialPortSource(const std::string& spec,
                                                       Clock& clock);

}  // namespace tavlin
