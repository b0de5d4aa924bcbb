// Serial devices on Linux: every tty under /sys/class/tty with a device
// behind it, named by the USB interface and product strings of that device,
// plus the names udev gives under /dev/serial/by-id.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>

#include "settings/find_unit_port.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;

std::string FirstLine(const fs::path& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The interface string and the product string of the USB device above a
// tty's device directory. A USB serial converter's tty sits one or two
// levels below its interface, and the interface just below the device.
std::string UsbNames(const fs::path& device_dir) {
  std::string names;
  std::error_code ec;
  fs::path dir = fs::canonical(device_dir, ec);
  if (ec) return names;
  for (int level = 0; level < 4 && !dir.empty(); ++level) {
    for (const char* file : {"interface", "product"}) {
      if (fs::exists(dir / file, ec)) {
        const std::string line = FirstLine(dir / file);
        if (!line.empty()) names += (names.empty() ? "" : " ") + line;
      }
    }
    if (dir == dir.parent_path()) break;
    dir = dir.parent_path();
  }
  return names;
}

}  // namespace

std::vector<SerialDeviceEntry> ListSerialDevices() {
  std::map<std::string, std::string> names;  // device path -> names
  std::error_code ec;
  for (const auto& tty : fs::directory_iterator("/sys/class/tty", ec)) {
    const fs::path device = tty.path() / "device";
    if (!fs::exists(device, ec)) continue;
    names["/dev/" + tty.path().filename().string()] += UsbNames(device);
  }
  // udev writes spaces of the product string as underscores in these names.
  for (const auto& link : fs::directory_iterator("/dev/serial/by-id", ec)) {
    const fs::path target = fs::canonical(link.path(), ec);
    if (ec) continue;
    std::string name = link.path().filename().string();
    std::replace(name.begin(), name.end(), '_', ' ');
    std::string& all = names[target.string()];
    all += (all.empty() ? "" : " ") + name;
  }
  std::vector<SerialDeviceEntry> entries;
  for (auto& [device, name] : names) entries.push_back({device, name});
  return entries;
}

}  // namespace tavlin
