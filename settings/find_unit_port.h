// Finding the unit's virtual serial port: the device whose name contains
// "Zarvel USB Serial Port". The choice is a pure function of the devices the
// system lists, so it is tested without hardware.
#pragma once

#include <string>
#include <vector>

namespace tavlin {

inline constexpr const char* kUnitPortName = "Zarvel USB Serial Port";

struct SerialDeviceEntry {
  std::string device;  // what is opened: "/dev/ttyUSB0" (or "COM7")
  std::string name;    // the names the system gives the device
};

// The device of the last entry whose name contains kUnitPortName
// (case-sensitive), or "Нет" when none does.
std::string ChooseUnitPort(const std::vector<SerialDeviceEntry>& entries);

// The Windows rule: from the first "COM" of a friendly name to its end less
// the last character ("Zarvel USB Serial Port (COM10)" gives "COM10"); empty
// when the name holds no "COM".
std::string ComPortFromFriendlyName(const std::string& friendly_name);

// Serial devices of this system with their names, in a stable order
// (settings/find_unit_port_linux.cpp: sysfs and /dev/serial/by-id;
// settings/find_unit_port_win32.cpp: the ports setup class).
std::vector<SerialDeviceEntry> ListSerialDevices();

// ChooseUnitPort over ListSerialDevices.
std::string FindUnitComPort();

}  // namespace tavlin
