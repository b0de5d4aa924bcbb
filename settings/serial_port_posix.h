// termios details of the Linux serial port, for its own file and its tests.
#pragma once

#include <termios.h>

#include "settings/serial_port.h"

namespace tavlin {

// Turns `tio` (as the driver gave it) into the raw line of `line`; false for
// a baud rate termios lacks.
bool ApplySerialLine(const SerialLine& line, termios* tio);

}  // namespace tavlin
