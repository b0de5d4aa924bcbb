// tavlin-cli list: every USB bridge of the bridge maker on this machine,
// whether the tool could open it and why not, the serial ports the kernel
// made of it, and which port the settings link would pick.
#include "app/cli/cmd_list.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <memory>
#include <system_error>

#include "app/cli/cli_texts.h"
#include "app/cli/commands.h"
#include "link/bridge.h"
#include "settings/find_unit_port.h"

namespace tavlin::cli {
namespace {

namespace fs = std::filesystem;

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04x", value & 0xFFFFu);
  return text;
}

const char* AvailabilityText(FtdiAvailability a) {
  switch (a) {
    case FtdiAvailability::kFree:
      return cli_texts::kListFree;
    case FtdiAvailability::kKernelDriver:
      return cli_texts::kListKernelDriver;
    case FtdiAvailability::kBusy:
      return cli_texts::kListBusy;
    case FtdiAvailability::kAccessDenied:
      return cli_texts::kListAccessDenied;
    case FtdiAvailability::kUnknown:
      break;
  }
  return cli_texts::kListUnknown;
}

}  // namespace

std::vector<std::string> BridgeSerialPorts(const fs::path& sysfs_root,
                                           const std::string& port_path) {
  std::vector<std::string> ports;
  std::error_code ec;
  for (const auto& tty :
       fs::directory_iterator(sysfs_root / "class" / "tty", ec)) {
    fs::path dir = fs::canonical(tty.path() / "device", ec);
    if (ec) continue;
    // A USB serial converter's tty sits below its interface, the
    // interface just below the USB device: the first folder above with
    // an idVendor file is the device, named by its bus and ports.
    for (int level = 0; level < 4 && dir.has_relative_path(); ++level) {
      if (fs::exists(dir / "idVendor", ec)) {
        if (dir.filename() == port_path) {
          ports.push_back("/dev/" + tty.path().filename().string());
        }
        break;
      }
      dir = dir.parent_path();
    }
  }
  std::sort(ports.begin(), ports.end());
  return ports;
}

int RunList(FtdiUsb* usb, const fs::path& sysfs_root,
            const std::string& unit_port, std::ostream& out) {
  std::vector<FtdiDeviceInfo> devices;
  if (usb != nullptr) devices = usb->List(kFtdiVendorId, 0);
  if (devices.empty()) {
    out << cli_texts::kListNoBridges << '\n';
  } else {
    out << cli_texts::kListBridges << '\n';
  }
  for (const FtdiDeviceInfo& d : devices) {
    out << "  " << Hex4(d.vendor_id) << ':' << Hex4(d.product_id) << "  ";
    if (d.strings_read) {
      out << '"' << d.description << '"';
      if (d.description == kBridgeDescription) out << cli_texts::kListIsUnit;
    } else {
      out << cli_texts::kListNoStrings;
    }
    out << '\n';
    out << cli_texts::kListSerial
        << (d.strings_read && !d.serial.empty() ? d.serial : "-") << '\n';
    out << cli_texts::kListPlace << d.bus << cli_texts::kListPort << d.port_path
        << '\n';
    out << cli_texts::kListOpen << AvailabilityText(d.availability) << '\n';
    const std::vector<std::string> ports =
        BridgeSerialPorts(sysfs_root, d.port_path);
    out << cli_texts::kListPorts;
    if (ports.empty()) out << '-';
    for (std::size_t i = 0; i < ports.size(); ++i) {
      out << (i == 0 ? "" : ", ") << ports[i];
    }
    out << '\n';
  }
  out << cli_texts::kListUnitPort << unit_port << '\n';
  return devices.empty() ? kExitNoUnit : kExitOk;
}

void AddListCommand(CLI::App& app, int* exit_code) {
  CLI::App* cmd = app.add_subcommand(
      "list", "Показать USB-мосты БОИ и их последовательные порты");
  cmd->callback([exit_code] {
    std::unique_ptr<FtdiUsb> usb = MakeLibftdiUsb();
    *exit_code = RunList(usb.get(), "/sys", FindUnitComPort(), std::cout);
  });
}

}  // namespace tavlin::cli
