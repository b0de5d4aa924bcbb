// tavlin-register-port NAME FRIENDLY: registers a device of the ports setup
// class with that friendly name and port name, as the serial driver does when
// the unit is plugged in. Wine lists no device for a COM port mapped to a
// Unix device, so the tests add it themselves and the real enumeration of
// the tool runs. Does nothing when a device of that friendly name exists.
// Exit 0 when the device is listed afterwards.
#include <windows.h>
// windows.h first: the setup interface builds on its types.
#include <setupapi.h>

#include <cstdio>
#include <string>

#include "settings/find_unit_port.h"

namespace {

constexpr GUID kPortsClass = {0x4D36E978,
                              0xE325,
                              0x11CE,
                              {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

bool Listed(const std::string& friendly) {
  for (const tavlin::SerialDeviceEntry& e : tavlin::ListSerialDevices()) {
    if (e.name == friendly) return true;
  }
  return false;
}

bool SetText(HDEVINFO set, SP_DEVINFO_DATA& device, DWORD property,
             const std::string& text) {
  // REG_SZ / REG_MULTI_SZ: the text and two terminating zeros fit both.
  std::string value = text;
  value.push_back('\0');
  value.push_back('\0');
  return SetupDiSetDeviceRegistryPropertyA(
             set, &device, property,
             reinterpret_cast<const BYTE*>(value.data()),
             static_cast<DWORD>(value.size())) != 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tavlin-register-port COM7 \"NAME (COM7)\"\n");
    return 2;
  }
  const std::string port = argv[1];
  const std::string friendly = argv[2];
  if (Listed(friendly)) return 0;

  HDEVINFO set = SetupDiCreateDeviceInfoList(&kPortsClass, nullptr);
  if (set == INVALID_HANDLE_VALUE) return 1;
  SP_DEVINFO_DATA device{};
  device.cbSize = sizeof device;
  bool ok =
      SetupDiCreateDeviceInfoA(set, "PORTS", &kPortsClass, friendly.c_str(),
                               nullptr, DICD_GENERATE_ID, &device) != 0;
  ok = ok && SetText(set, device, SPDRP_HARDWAREID, "TAVLIN\\TESTPORT");
  ok = ok && SetupDiRegisterDeviceInfo(set, &device, 0, nullptr, nullptr,
                                       nullptr) != 0;
  ok = ok && SetText(set, device, SPDRP_FRIENDLYNAME, friendly);
  if (ok) {
    HKEY key = SetupDiCreateDevRegKeyA(set, &device, DICS_FLAG_GLOBAL, 0,
                                       DIREG_DEV, nullptr, nullptr);
    ok = key != INVALID_HANDLE_VALUE;
    if (ok) {
      ok = RegSetValueExA(key, "PortName", 0, REG_SZ,
                          reinterpret_cast<const BYTE*>(port.c_str()),
                          static_cast<DWORD>(port.size() + 1)) == ERROR_SUCCESS;
      RegCloseKey(key);
    }
  }
  SetupDiDestroyDeviceInfoList(set);
  if (!ok) {
    std::fprintf(stderr, "registering %s failed: error %lu\n", friendly.c_str(),
                 GetLastError());
    return 1;
  }
  return Listed(friendly) ? 0 : 1;
}
