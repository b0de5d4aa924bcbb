// The unit's virtual serial port while its normal program runs (the settings
// link). The operations mirror what the dialog needs from the operating
// system's serial interface, so a termios backend, the in-process emulated
// unit and later the Win32 calls all fit behind it. Nothing here is POSIX.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavlin {

enum class Parity : std::uint8_t { kNone, kOdd, kEven };
enum class StopBits : std::uint8_t { kOne, kTwo };

// Line settings; the defaults are those of the unit: 115200 baud, 8 data
// bits, even parity, two stop bits.
struct SerialLine {
  std::uint32_t baud = 115200;
  std::uint8_t data_bits = 8;
  Parity parity = Parity::kEven;
  StopBits stop_bits = StopBits::kTwo;
};

// Time-outs in milliseconds, shaped like the Windows time-out record. The
// link uses total time-outs only: 50 ms for a whole read and a whole write.
struct SerialTimeouts {
  std::uint32_t read_interval_ms = 0;  // 0: not used
  std::uint32_t read_total_multiplier_ms = 0;
  std::uint32_t read_total_constant_ms = 50;
  std::uint32_t write_total_multiplier_ms = 0;
  std::uint32_t write_total_constant_ms = 50;
};

// Bytes waiting in the driver's queues.
struct QueueCounts {
  std::size_t input = 0;
  std::size_t output = 0;
};

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the port by name (device path, "sim"); false when it cannot be.
  virtual bool Open(const std::string& name) = 0;
  // Applies the line settings; false when the driver refuses them.
  virtual bool SetLine(const SerialLine& line) = 0;
  // Applies the time-outs of later reads and writes; false when refused.
  virtual bool SetTimeouts(const SerialTimeouts& timeouts) = 0;
  // Clears the port's error state; returns the byte counts of both queues.
  virtual QueueCounts ClearErrors() = 0;
  // Discards both queues (unsent and unread bytes).
  virtual void Purge() = 0;
  // Writes `count` bytes within the write time-out; returns bytes written.
  virtual std::size_t Write(const std::uint8_t* data, std::size_t count) = 0;
  // Waits until `count` bytes have arrived or the read time-out has passed;
  // returns the bytes received. The rest of `buffer` is left untouched.
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
  // Closes the port. Safe when closed.
  virtual void Close() = 0;
  // True between a successful Open and Close.
  virtual bool IsOpen() const = 0;
};

// Where the dialog's ports come from: a fresh closed port for every connect,
// and the name to open it by.
class SerialPortSource {
 public:
  virtual ~SerialPortSource() = default;
  // The port to open, or "Нет" (kNoPortName) when the unit's port is absent.
  virtual std::string FindPort() = 0;
  // A new, closed port of this source's backend.
  virtual std::unique_ptr<SerialPort> Create() = 0;
};

class Clock;
// The termios backend (Linux). `clock` measures the total time-outs.
std::unique_ptr<SerialPort> MakePosixSerialPort(Clock& clock);

// The serial port of this system: the termios backend on Linux, the Win32
// communications calls on Windows (where the driver measures time-outs).
std::unique_ptr<SerialPort> MakeSystemSerialPort(Clock& clock);

}  // namespace tavlin
