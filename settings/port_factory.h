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

// What a port string given as a device path names, checked before anything
// is opened: only a device can be the unit's port. A text file or a named
// pipe would take the requests and, for a pipe, hand them back as replies.
enum class PortPathKind {
  kDevice,     // a character device (or a name the system resolves itself)
  kMissing,    // nothing of that name
  kNotDevice,  // a file, a folder, a pipe...
};
PortPathKind CheckPortPath(const std::string& spec);

}  // namespace tavlin
