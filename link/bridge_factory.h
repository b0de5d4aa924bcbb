// Bridge backends chosen by one spec string, the same for tavlin,
// tavlin-cli and the tests:
//   usb            the real bridge (libftdi1 on Linux, the vendor's driver
//                  library FTD2XX.DLL on Windows)
//   usb:VID:PID    the first bridge with these ids, any description (Linux)
//   usb:desc=TEXT  the bridge whose product description is TEXT (Linux)
//   tty:PATH       a serial device (kernel-held bridge, tavlin-sim's pty;
//                  not on Windows)
//   sim:f149       the emulated unit in this process (also sim:f2419, and
//   sim:KIND       any kind byte in decimal, for tests)
#pragma once

#include <memory>
#include <string>

#include "link/bridge.h"
#include "link/clock.h"

namespace tavlin {

// nullptr with a Russian `*error` when the backend string is not understood.
// `clock` serves the sim backend's waits (virtual in tests, real otherwise).
std::unique_ptr<BridgeFactory> MakeBridgeFactory(const std::string& spec,
                                                 Clock& clock,
                                                 std::string* error);

}  // namespace tavlin
