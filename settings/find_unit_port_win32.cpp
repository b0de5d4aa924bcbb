// The system's serial ports through the device-setup interface: every
// present device of the ports class with its friendly name
// ("Zarvel USB Serial Port (COM7)"), the port name taken from that name.
#include <windows.h>
// windows.h first: the setup interface builds on its types.
#include <setupapi.h>

#include "firmware/wide_text_win32.h"
#include "settings/find_unit_port.h"

namespace tavlin {
namespace {

// The ports setup class {4D36E978-E325-11CE-BFC1-08002BE10318}.
constexpr GUID kPortsClass = {0x4D36E978,
                              0xE325,
                              0x11CE,
                              {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

// The friendly name of one device in UTF-8 (a Russian system names its own
// ports in Russian); empty when it has none.
std::string FriendlyName(HDEVINFO devices, SP_DEVINFO_DATA& device) {
  DWORD size = 0;
  // The first call asks the size in bytes; only a "buffer too small" answer
  // means the device has a name.
  if (SetupDiGetDeviceRegistryPropertyW(devices, &device, SPDRP_FRIENDLYNAME,
                                        nullptr, nullptr, 0, &size) ||
      GetLastError() != ERROR_INSUFFICIENT_BUFFER || size == 0) {
    return {};
  }
  std::wstring name(size / sizeof(wchar_t) + 1, L'\0');
  if (!SetupDiGetDeviceRegistryPropertyW(
          devices, &device, SPDRP_FRIENDLYNAME, nullptr,
          reinterpret_cast<BYTE*>(name.data()), size, nullptr)) {
    return {};
  }
  name.resize(name.find(L'\0') == std::wstring::npos ? name.size()
                                                     : name.find(L'\0'));
  return Utf8FromWide(name);
}

}  // namespace

std::vector<SerialDeviceEntry> ListSerialDevices() {
  std::vector<SerialDeviceEntry> entries;
  HDEVINFO devices = SetupDiGetClassDevsA(&kPortsClass, nullptr, nullptr,
                                          DIGCF_PRESENT | DIGCF_PROFILE);
  if (devices == INVALID_HANDLE_VALUE) return entries;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device);
       ++index) {
    const std::string name = FriendlyName(devices, device);
    if (name.empty()) continue;
    entries.push_back({ComPortFromFriendlyName(name), name});
  }
  SetupDiDestroyDeviceInfoList(devices);
  return entries;
}

std::string FindUnitComPort() { return ChooseUnitPort(ListSerialDevices()); }

}  // namespace tavlin
