// A stand-in of the bridge vendor's driver library for the tests (never
// installed): the same calls, with the bridge's bytes carried over a
// local TCP connection to `tavlin-sim --tcp PORT`, which plays the unit.
// The port comes from the environment variable TAVLIN_STANDIN_PORT. Opening
// by the description "USB Zarvel" connects; any other description, or no
// emulator listening, is "device not found". The device list holds the
// unit's bridge while TAVLIN_STANDIN_PORT is set, and nothing otherwise.
// The latency timer values set can be logged (LogLatency).
#include <winsock2.h>
// winsock2.h before windows.h, which would pull in the old socket header.
#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "link/bridge.h"
#include "link/d2xx_api.h"

namespace d2xx = tavlin::d2xx;

namespace {

struct Device {
  SOCKET socket = INVALID_SOCKET;
  DWORD read_timeout_ms = 0;  // 0: the driver's default, wait for all
  unsigned char latency_ms = 16;
};

bool StartWinsock() {
  static const bool started = [] {
    WSADATA data{};
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

unsigned short StandinPort() {
  char text[16] = {};
  if (GetEnvironmentVariableA("TAVLIN_STANDIN_PORT", text, sizeof text) == 0) {
    return 0;
  }
  return static_cast<unsigned short>(std::atoi(text));
}

// Each latency timer value set is appended, one a line, to the file that
// TAVLIN_STANDIN_LATENCY_LOG names (when set): the run checks what reached
// the driver.
void LogLatency(unsigned char ms) {
  char path[MAX_PATH] = {};
  const DWORD n =
      GetEnvironmentVariableA("TAVLIN_STANDIN_LATENCY_LOG", path, sizeof path);
  if (n == 0 || n >= sizeof path) return;
  HANDLE file = CreateFileA(path, FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                            OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  const std::string line = std::to_string(ms) + "\n";
  DWORD written = 0;
  WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written,
            nullptr);
  CloseHandle(file);
}

Device* AsDevice(d2xx::Handle handle) { return static_cast<Device*>(handle); }

// Bytes that can be read at once without waiting.
DWORD Waiting(const Device& device) {
  u_long count = 0;
  if (ioctlsocket(device.socket, FIONREAD, &count) != 0) return 0;
  return count;
}

}  // namespace

extern "C" {

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_OpenEx(void* arg, d2xx::Dword flags, d2xx::Handle* handle) {
  if (handle == nullptr) return d2xx::kInvalidHandle;
  *handle = nullptr;
  if (flags != d2xx::kOpenByDescription || arg == nullptr ||
      std::strcmp(static_cast<const char*>(arg), tavlin::kBridgeDescription) !=
          0) {
    return d2xx::kDeviceNotFound;
  }
  const unsigned short port = StandinPort();
  if (port == 0 || !StartWinsock()) return d2xx::kDeviceNotFound;
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return d2xx::kDeviceNotFound;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    closesocket(s);
    return d2xx::kDeviceNotFound;
  }
  BOOL no_delay = TRUE;
  setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<char*>(&no_delay),
             sizeof no_delay);
  Device* device = new Device;
  device->socket = s;
  *handle = device;
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_ResetDevice(d2xx::Handle handle) {
  return handle ? d2xx::kOk : d2xx::kInvalidHandle;
}

// Receive side: what has arrived is dropped. Transmit side: our sends are
// never held back, so there is nothing to drop.
__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_Purge(d2xx::Handle handle, d2xx::Dword mask) {
  Device* device = AsDevice(handle);
  if (device == nullptr) return d2xx::kInvalidHandle;
  if (mask & d2xx::kPurgeRx) {
    char buffer[4096];
    for (DWORD n = Waiting(*device); n > 0; n = Waiting(*device)) {
      const int got =
          recv(device->socket, buffer,
               static_cast<int>(std::min<DWORD>(n, sizeof buffer)), 0);
      if (got <= 0) break;
    }
  }
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_SetLatencyTimer(d2xx::Handle handle, unsigned char ms) {
  Device* device = AsDevice(handle);
  if (device == nullptr) return d2xx::kInvalidHandle;
  device->latency_ms = ms;
  LogLatency(ms);
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_GetLatencyTimer(d2xx::Handle handle, unsigned char* ms) {
  Device* device = AsDevice(handle);
  if (device == nullptr || ms == nullptr) return d2xx::kInvalidHandle;
  *ms = device->latency_ms;
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_SetTimeouts(d2xx::Handle handle, d2xx::Dword read_ms, d2xx::Dword) {
  Device* device = AsDevice(handle);
  if (device == nullptr) return d2xx::kInvalidHandle;
  device->read_timeout_ms = read_ms;
  DWORD timeout = read_ms;
  setsockopt(device->socket, SOL_SOCKET, SO_RCVTIMEO,
             reinterpret_cast<char*>(&timeout), sizeof timeout);
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_Write(d2xx::Handle handle, void* buffer, d2xx::Dword count,
             d2xx::Dword* written) {
  Device* device = AsDevice(handle);
  if (device == nullptr || written == nullptr) return d2xx::kInvalidHandle;
  *written = 0;
  const char* data = static_cast<const char*>(buffer);
  while (*written < count) {
    const int n = send(device->socket, data + *written,
                       static_cast<int>(count - *written), 0);
    if (n <= 0) return d2xx::kIoError;
    *written += static_cast<DWORD>(n);
  }
  return d2xx::kOk;
}

// As the driver: waits until `count` bytes have arrived or the read time-out
// has passed, and reports what came.
__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_Read(d2xx::Handle handle, void* buffer, d2xx::Dword count,
            d2xx::Dword* received) {
  Device* device = AsDevice(handle);
  if (device == nullptr || received == nullptr) return d2xx::kInvalidHandle;
  *received = 0;
  char* data = static_cast<char*>(buffer);
  while (*received < count) {
    const int n = recv(device->socket, data + *received,
                       static_cast<int>(count - *received), 0);
    if (n > 0) {
      *received += static_cast<DWORD>(n);
      continue;
    }
    if (n < 0 && WSAGetLastError() == WSAETIMEDOUT) break;
    return d2xx::kIoError;  // the emulator went away
  }
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_GetQueueStatus(d2xx::Handle handle, d2xx::Dword* rx_bytes) {
  Device* device = AsDevice(handle);
  if (device == nullptr || rx_bytes == nullptr) return d2xx::kInvalidHandle;
  *rx_bytes = Waiting(*device);
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_Close(d2xx::Handle handle) {
  Device* device = AsDevice(handle);
  if (device == nullptr) return d2xx::kInvalidHandle;
  closesocket(device->socket);
  delete device;
  return d2xx::kOk;
}

// The stand-in's one bridge, as the vendor's chip reports itself.
constexpr d2xx::Dword kStandinId = 0x04036001;
constexpr d2xx::Dword kStandinLocation = 0x21;
constexpr const char* kStandinSerial = "STANDIN1";

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_CreateDeviceInfoList(d2xx::Dword* count) {
  if (count == nullptr) return d2xx::kInvalidHandle;
  *count = StandinPort() != 0 ? 1 : 0;
  return d2xx::kOk;
}

__declspec(dllexport) d2xx::Status TAVLIN_D2XX_CALL
    FT_GetDeviceInfoDetail(d2xx::Dword index, d2xx::Dword* flags,
                           d2xx::Dword* type, d2xx::Dword* id,
                           d2xx::Dword* location, void* serial,
                           void* description, d2xx::Handle* handle) {
  if (index != 0 || StandinPort() == 0) return d2xx::kDeviceNotFound;
  if (flags) *flags = 0;
  if (type) *type = 0;
  if (id) *id = kStandinId;
  if (location) *location = kStandinLocation;
  if (serial) {
    std::strncpy(static_cast<char*>(serial), kStandinSerial,
                 d2xx::kSerialSize - 1);
  }
  if (description) {
    std::strncpy(static_cast<char*>(description), tavlin::kBridgeDescription,
                 d2xx::kDescriptionSize - 1);
  }
  if (handle) *handle = nullptr;
  return d2xx::kOk;
}

}  // extern "C"
