// tavlin-cli list: what is connected, as a support engineer asks first.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "link/ftdi_bridge_usb.h"

namespace tavlin::cli {

// The serial devices ("/dev/ttyUSB0") that the kernel made of the USB
// device named `port_path` ("1-2.3"), found under a sysfs tree
// (`sysfs_root` is "/sys" on a running system).
std::vector<std::string> BridgeSerialPorts(
    const std::filesystem::path& sysfs_root, const std::string& port_path);

// Prints every USB bridge of the vendor on `usb` (nullptr: no USB at all)
// with its ids, strings, place on the bus, whether it can be opened, and
// its serial ports; then `unit_port`, the port the settings link would
// pick. kExitOk when a bridge was found, kExitNoUnit when none.
int RunList(FtdiUsb* usb, const std::filesystem::path& sysfs_root,
            const std::string& unit_port, std::ostream& out);

}  // namespace tavlin::cli
