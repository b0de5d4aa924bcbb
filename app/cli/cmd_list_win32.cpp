// tavlin-cli list on Windows: every bridge the vendor's driver library
// lists, whether it is free, then the serial ports of the system and the
// one the settings link would pick. Without the library there is no USB
// list: the same message as the link's, and no bridge found.
#include <cstdio>
#include <iostream>
#include <optional>
#include <vector>

#include "app/cli/cli_texts.h"
#include "app/cli/commands.h"
#include "link/bridge.h"
#include "link/d2xx_bridge.h"
#include "link/link_texts.h"
#include "settings/find_unit_port.h"

namespace tavlin::cli {
namespace {

std::string Hex(unsigned value, int digits) {
  char text[12];
  std::snprintf(text, sizeof text, "%0*x", digits, value);
  return text;
}

int RunList(std::ostream& out) {
  const std::optional<std::vector<D2xxDeviceInfo>> devices = D2xxListDevices();
  if (!devices) {
    out << texts::kUsbDriverMissing << '\n';
  } else if (devices->empty()) {
    out << cli_texts::kListNoBridges << '\n';
  } else {
    out << cli_texts::kListBridges << '\n';
  }
  for (const D2xxDeviceInfo& d :
       devices.value_or(std::vector<D2xxDeviceInfo>{})) {
    out << "  " << Hex(d.vendor_id, 4) << ':' << Hex(d.product_id, 4) << "  \""
        << d.description << '"';
    if (d.description == kBridgeDescription) out << cli_texts::kListIsUnit;
    out << '\n';
    out << cli_texts::kListSerial << (d.serial.empty() ? "-" : d.serial)
        << '\n';
    out << cli_texts::kListLocation << Hex(d.location, 4) << '\n';
    out << cli_texts::kListOpen
        << (d.opened ? cli_texts::kListOpenedElsewhere : cli_texts::kListFree)
        << '\n';
  }
  const std::vector<SerialDeviceEntry> ports = ListSerialDevices();
  out << cli_texts::kListSystemPorts;
  if (ports.empty()) out << '-';
  for (std::size_t i = 0; i < ports.size(); ++i) {
    out << (i == 0 ? "" : ", ") << ports[i].device;
  }
  out << '\n';
  out << cli_texts::kListUnitPort << ChooseUnitPort(ports) << '\n';
  return devices && !devices->empty() ? kExitOk : kExitNoUnit;
}

}  // namespace

void AddListCommand(CLI::App& app, int* exit_code) {
  CLI::App* cmd = app.add_subcommand(
      "list", "Показать USB-мосты БОИ и последовательные порты");
  cmd->callback([exit_code] { *exit_code = RunList(std::cout); });
}

}  // namespace tavlin::cli
