#include "settings/find_unit_port.h"

#include "settings/settings_texts.h"

namespace tavlin {

std::string ChooseUnitPort(const std::vector<SerialDeviceEntry>& entries) {
  std::string found = settings_texts::kNoPort;
  // The walk does not stop at a match: the last matching device wins.
  for (const auto& entry : entries) {
    if (entry.name.find(kUnitPortName) != std::string::npos) {
      found = entry.device;
    }
  }
  return found;
}

std::string ChooseUnitTty(const std::vector<TtyDeviceEntry>& entries) {
  std::string found = settings_texts::kNoPort;
  for (const auto& entry : entries) {
    bool match = entry.usb_product == kUnitUsbProduct;
    for (const std::string& name : entry.by_id) {
      match = match || name.find(kUnitByIdPart) != std::string::npos;
    }
    if (match) found = entry.device;
  }
  return found;
}

std::string ComPortFromFriendlyName(const std::string& friendly_name) {
  const std::size_t at = friendly_name.find("COM");
  if (at == std::string::npos) return {};
  // 0-based `at` is 1-based p - 1; the part is (length - p) characters.
  const std::size_t length = friendly_name.size() - at - 1;
  return friendly_name.substr(at, length);
}

}  // namespace tavlin
