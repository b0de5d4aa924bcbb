// The bridge backends of this system, for the backend-string factory:
// platform_bridges_posix.cpp (libftdi1, serial devices) and
// platform_bridges_win32.cpp (the vendor's driver library) are chosen by the
// build.
#pragma once

#include <memory>
#include <string>

#include "link/bridge.h"
#include "link/clock.h"

namespace tavlin {

// The real bridge for a `usb` spec: libftdi1 on Linux (also `usb:VID:PID`
// and `usb:desc=TEXT`), FTD2XX.DLL on Windows (`usb` only); nullptr when
// `spec` is not a USB spec this system takes.
std::unique_ptr<BridgeFactory> MakeUsbBridgeFactory(const std::string& spec,
                                                    Clock& clock);

// A bridge held by the system's serial driver at `path` (`tty:PATH`);
// nullptr where the system has no such backend (Windows).
std::unique_ptr<BridgeFactory> MakeTtyBridgeFactory(const std::string& path,
                                                    Clock& clock);

}  // namespace tavlin
