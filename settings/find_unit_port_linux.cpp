// The unit's port on Linux: a tty below the USB device of the unit's bridge
// (sysfs), or named after it by udev (/dev/serial/by-id).
#include <filesystem>
#include <fstream>
#include <map>

#include "settings/find_unit_port.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;

// How far up from a tty's device the USB device may sit. A USB serial
// converter's tty device (.../1-2/1-2:1.0/ttyUSB0) sits below its interface
// (1-2:1.0), and the interface just below the device (1-2).
constexpr int kLevelsToUsbDevice = 4;

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The product string of the USB device above a tty's device folder: the
// first folder up that has an idVendor file; "" when there is none (a
// built-in serial port, a pseudo-terminal).
std::string UsbProduct(const fs::path& device_dir) {
  std::error_code ec;
  fs::path dir = fs::canonical(device_dir, ec);
  if (ec) return {};
  for (int level = 0; level <= kLevelsToUsbDevice && !dir.empty(); ++level) {
    if (fs::exists(dir / "idVendor", ec)) return FirstLine(dir / "product");
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return {};
}

}  // namespace

std::vector<TtyDeviceEntry> ListTtyDevices(const std::string& sys_root,
                                           const std::string& by_id_dir) {
  std::map<std::string, TtyDeviceEntry> ttys;  // by tty name ("ttyUSB0")
  std::error_code ec;
  for (const auto& tty :
       fs::directory_iterator(fs::path(sys_root) / "class" / "tty", ec)) {
    const fs::path device = tty.path() / "device";
    if (!fs::exists(device, ec)) continue;
    const std::string name = tty.path().filename().string();
    ttys[name] = {"/dev/" + name, UsbProduct(device), {}};
  }
  // A by-id link leads to ../../ttyUSB0; it is matched by the tty's name,
  // so the tree may be a copy anywhere.
  for (const auto& link : fs::directory_iterator(by_id_dir, ec)) {
    const fs::path target = fs::read_symlink(link.path(), ec);
    if (ec) continue;
    const std::string name = target.filename().string();
    TtyDeviceEntry& entry = ttys[name];
    if (entry.device.empty()) entry.device = "/dev/" + name;
    entry.by_id.push_back(link.path().filename().string());
  }
  std::vector<TtyDeviceEntry> entries;
  for (auto& [name, entry] : ttys) entries.push_back(std::move(entry));
  return entries;
}

std::string FindUnitComPort() {
  return ChooseUnitTty(ListTtyDevices("/sys", "/dev/serial/by-id"));
}

}  // namespace tavlin
