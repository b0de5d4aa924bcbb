// Finding the unit's virtual serial port. On Windows it is the device whose
// friendly name contains "Zarvel USB Serial Port"; on Linux the same bridge
// shows no such name: its tty (/dev/ttyUSB*) sits below the USB device
// whose product description is "USB Zarvel" (the description the
// bootloader link opens it by), and udev names it under /dev/serial/by-id
// with that description in it ("..._USB_Zarvel_..."). The choices are pure
// functions of what the system lists, so they are tested without hardware;
// the Linux listing reads a sysfs tree given to it.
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

// The Linux rule. The USB product description of the unit's bridge, and
// the part of a /dev/serial/by-id name built from it (udev writes its
// spaces as underscores).
inline constexpr const char* kUnitUsbProduct = "USB Zarvel";
inline constexpr const char* kUnitByIdPart = "USB_Zarvel";

struct TtyDeviceEntry {
  std::string device;              // "/dev/ttyUSB0"
  std::string usb_product;         // "product" of the USB device above it
  std::vector<std::string> by_id;  // names of /dev/serial/by-id links to it
};

// The device of the last entry whose USB product is kUnitUsbProduct or one
// of whose by-id names holds kUnitByIdPart, or "Нет" when none does.
std::string ChooseUnitTty(const std::vector<TtyDeviceEntry>& entries);

// The ttys under `sys_root`/class/tty that have a device behind them, each
// with the product string of the USB device above it (the first folder up
// from the tty's device that has an idVendor file), and the by-id links of
// `by_id_dir` that lead to each; sorted by device.
std::vector<TtyDeviceEntry> ListTtyDevices(const std::string& sys_root,
                                           const std::string& by_id_dir);

// The Windows rule: from the first "COM" of a friendly name to its end less
// the last character ("Zarvel USB Serial Port (COM10)" gives "COM10"); empty
// when the name holds no "COM".
std::string ComPortFromFriendlyName(const std::string& friendly_name);

// Windows: the serial devices of the ports setup class with their friendly
// names, in the system's order (settings/find_unit_port_win32.cpp).
std::vector<SerialDeviceEntry> ListSerialDevices();

// The unit's port on this system, or "Нет": on Linux ChooseUnitTty over
// ListTtyDevices("/sys", "/dev/serial/by-id"), on Windows ChooseUnitPort
// over ListSerialDevices().
std::string FindUnitComPort();

}  // namespace tavlin
