// The unit's USB bridge in bootloader mode: the ten operations the tool uses.
// Backends: libftdi1 (usb), a serial device (tty:PATH), the emulated unit
// in-process (sim:...); the vendor's driver library on Windows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>

namespace tavlin {

inline constexpr const char* kBridgeDescription = "USB Zarvel";

enum class BridgeOpenStatus {
  kOk,
  kNotFound,      // no bridge with that description: "no unit"
  kAccessDenied,  // present, but the system refused it (rights, busy)
  kError,         // anything else the backend could not do
  kNoDriver,      // the system lacks the bridge's driver: searched on as
                  // kNotFound, with what to install in `detail`
};

struct BridgeOpenResult {
  BridgeOpenStatus status = BridgeOpenStatus::kNotFound;
  std::string detail;  // Russian text for the operator when not kOk
  bool ok() const { return status == BridgeOpenStatus::kOk; }
};

class Bridge {
 public:
  virtual ~Bridge() = default;
  // Opens the bridge whose product description is `description`.
  virtual BridgeOpenResult OpenByDescription(
      const std::string& description) = 0;
  // Resets the device; result not examined by callers.
  virtual void ResetDevice() = 0;
  // Empties the receive and transmit queues.
  virtual void Purge() = 0;
  // Latency timer in milliseconds.
  virtual void SetLatencyTimer(std::uint8_t ms) = 0;
  // Latency timer in milliseconds, as the device reports it.
  virtual std::uint8_t GetLatencyTimer() = 0;
  // Read and write time-outs in milliseconds for later calls.
  virtual void SetTimeouts(std::uint32_t read_ms, std::uint32_t write_ms) = 0;
  // Sends `count` bytes in order; returns the bytes written.
  virtual std::size_t Write(const std::uint8_t* data, std::size_t count) = 0;
  // Waits until `count` bytes have arrived or the read time-out has passed;
  // returns the bytes received (the rest of `buffer` is left untouched).
  virtual std::size_t Read(std::uint8_t* buffer, std::size_t count) = 0;
  // Bytes waiting in the receive queue.
  virtual std::size_t BytesWaiting() = 0;
  // Releases the bridge so that the next open succeeds. Safe when closed.
  virtual void Close() = 0;
  // True between a successful open and Close.
  virtual bool IsOpen() const = 0;
};

// Writes `frame` with one write call. False when the bridge took fewer
// bytes than the frame holds (its write time-out passed): the unit no
// longer takes bytes, and waiting for its reply or sending it more only
// adds time-outs, so the caller ends its phase there.
[[nodiscard]] inline bool WriteFrame(Bridge& bridge,
                                     std::span<const std::uint8_t> frame) {
  return bridge.Write(frame.data(), frame.size()) == frame.size();
}

// A bridge that hands every call to another one: the base of decorators
// that watch or change a few calls (frame trace, cancellation, ...).
class ForwardingBridge : public Bridge {
 public:
  explicit ForwardingBridge(std::unique_ptr<Bridge> inner)
      : inner_(std::move(inner)) {}
  BridgeOpenResult OpenByDescription(const std::string& description) override {
    return inner_->OpenByDescription(description);
  }
  void ResetDevice() override { inner_->ResetDevice(); }
  void Purge() override { inner_->Purge(); }
  void SetLatencyTimer(std::uint8_t ms) override {
    inner_->SetLatencyTimer(ms);
  }
  std::uint8_t GetLatencyTimer() override { return inner_->GetLatencyTimer(); }
  void SetTimeouts(std::uint32_t read_ms, std::uint32_t write_ms) override {
    inner_->SetTimeouts(read_ms, write_ms);
  }
  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    return inner_->Write(data, count);
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    return inner_->Read(buffer, count);
  }
  std::size_t BytesWaiting() override { return inner_->BytesWaiting(); }
  void Close() override { inner_->Close(); }
  bool IsOpen() const override { return inner_->IsOpen(); }

 private:
  std::unique_ptr<Bridge> inner_;
};

// Makes a fresh, closed bridge of one backend each time: the search tick and
// the worker threads each open their own.
class BridgeFactory {
 public:
  virtual ~BridgeFactory() = default;
  virtual std::unique_ptr<Bridge> Create() = 0;
  // The backend string this factory was made from ("usb", "tty:/dev/pts/3").
  virtual std::string Spec() const = 0;
};

}  // namespace tavlin
