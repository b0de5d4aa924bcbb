// The unit's virtual serial port through the Win32 communications calls.
// The time-out record of SerialTimeouts is the driver's own: a read ends
// when the count has arrived or its total time-out has passed, measured by
// the driver.
#include <windows.h>

#include "settings/serial_port.h"

namespace tavlin {
namespace {

// "COM7" -> "\\.\COM7": the device namespace, which also reaches COM10 and
// above. A name already in that form is kept.
std::string DevicePath(const std::string& name) {
  if (name.rfind("\\\\.\\", 0) == 0) return name;
  return "\\\\.\\" + name;
}

BYTE ParityByte(Parity parity) {
  switch (parity) {
    case Parity::kOdd:
      return ODDPARITY;
    case Parity::kEven:
      return EVENPARITY;
    case Parity::kNone:
      break;
  }
  return NOPARITY;
}

class Win32SerialPort final : public SerialPort {
 public:
  ~Win32SerialPort() override { Close(); }

  bool Open(const std::string& name) override {
    Close();
    // Read and write, no sharing (no other program talks to the unit
    // meanwhile), synchronous.
    handle_ =
        CreateFileA(DevicePath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    return handle_ != INVALID_HANDLE_VALUE;
  }

  // Only speed, data bits, parity and stop bits change; everything else
  // stays as the driver gave it.
  bool SetLine(const SerialLine& line) override {
    if (!IsOpen()) return false;
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_, &dcb)) return false;
    dcb.BaudRate = line.baud;
    dcb.ByteSize = line.data_bits;
    dcb.Parity = ParityByte(line.parity);
    dcb.StopBits = line.stop_bits == StopBits::kTwo ? TWOSTOPBITS : ONESTOPBIT;
    return SetCommState(handle_, &dcb) != 0;
  }

  bool SetTimeouts(const SerialTimeouts& timeouts) override {
    if (!IsOpen()) return false;
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = timeouts.read_interval_ms;
    t.ReadTotalTimeoutMultiplier = timeouts.read_total_multiplier_ms;
    t.ReadTotalTimeoutConstant = timeouts.read_total_constant_ms;
    t.WriteTotalTimeoutMultiplier = timeouts.write_total_multiplier_ms;
    t.WriteTotalTimeoutConstant = timeouts.write_total_constant_ms;
    return SetCommTimeouts(handle_, &t) != 0;
  }

  QueueCounts ClearErrors() override {
    QueueCounts counts;
    if (!IsOpen()) return counts;
    DWORD errors = 0;
    COMSTAT status{};
    if (ClearCommError(handle_, &errors, &status)) {
      counts.input = status.cbInQue;
      counts.output = status.cbOutQue;
    }
    return counts;
  }

  void Purge() override {
    if (IsOpen()) PurgeComm(handle_, PURGE_TXCLEAR | PURGE_RXCLEAR);
  }

  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    if (!IsOpen() || count == 0) return 0;
    DWORD written = 0;
    if (!WriteFile(handle_, data, static_cast<DWORD>(count), &written,
                   nullptr)) {
      return 0;
    }
    return written;
  }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    if (!IsOpen() || count == 0) return 0;
    DWORD received = 0;
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(count), &received,
                  nullptr)) {
      return 0;
    }
    return received;
  }

  void Close() override {
    if (IsOpen()) CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

  bool IsOpen() const override { return handle_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace

std::unique_ptr<SerialPort> MakeSystemSerialPort(Clock&) {
  return std::make_unique<Win32SerialPort>();
}

}  // namespace tavlin
