// An FT232R USB-serial chip as the host sees it, without the USB plumbing:
// the vendor requests that libftdi1 and the kernel's ftdi_sio send, and the
// way the chip packs bytes from its serial side into IN packets. The glue
// to a USB device (ft232r_gadget_ffs.cpp) feeds it and sends what it says.
//
// IN packets are 64 bytes at full speed, each starting with two status
// bytes (modem status, line status). The chip sends a packet as soon as 62
// bytes are waiting, else when its latency timer expires after the last
// packet: then with what it has, status bytes alone when nothing waits.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

namespace tavlin {

// The chip's identity as the unit's bridge carries it.
inline constexpr std::uint16_t kFt232rVendorId = 0x0403;
inline constexpr std::uint16_t kFt232rProductId = 0x6001;
inline constexpr std::uint16_t kFt232rBcdDevice = 0x0600;
inline constexpr std::size_t kFt232rPacketSize = 64;
inline constexpr std::uint8_t kFt232rDefaultLatencyMs = 16;

// Vendor requests (bRequest) of the chip.
enum Ft232rRequest : std::uint8_t {
  kFtReset = 0x00,  // wValue 0: reset, 1: purge RX, 2: purge TX
  kFtModemCtrl = 0x01,
  kFtSetFlowCtrl = 0x02,
  kFtSetBaudRate = 0x03,
  kFtSetData = 0x04,
  kFtGetModemStatus = 0x05,
  kFtSetEventChar = 0x06,
  kFtSetErrorChar = 0x07,
  kFtSetLatencyTimer = 0x09,
  kFtGetLatencyTimer = 0x0A,
  kFtSetBitMode = 0x0B,
  kFtReadPins = 0x0C,
  kFtReadEeprom = 0x90,
};

class Ft232rModel {
 public:
  // A control request addressed to the chip. The reply's bytes for a
  // request that reads (at most `length`), an empty reply for one that
  // writes, nullopt for a request the chip does not know (a stall).
  std::optional<std::vector<std::uint8_t>> Control(std::uint8_t request_type,
                                                   std::uint8_t request,
                                                   std::uint16_t value,
                                                   std::uint16_t index,
                                                   std::uint16_t length);

  // Bytes that arrived on the serial side (from the unit).
  void FromSerial(const std::uint8_t* data, std::size_t count);

  // The IN packets the chip sends at `now_ms`, all in one buffer (status
  // pair at every 64 bytes); empty when it has nothing to send yet.
  std::vector<std::uint8_t> TakeInPackets(std::uint64_t now_ms);
  // When TakeInPackets will next have something to send, given no more
  // serial bytes arrive.
  std::uint64_t NextInAt(std::uint64_t now_ms) const;
  // The host took the last packets at `now_ms`: the latency timer starts
  // again from there.
  void MarkSent(std::uint64_t now_ms) { last_sent_ms_ = now_ms; }

  std::uint8_t latency_ms() const { return latency_ms_; }
  std::uint32_t baud_divisor() const { return baud_divisor_; }
  std::size_t waiting() const { return pending_.size(); }

 private:
  std::deque<std::uint8_t> pending_;
  std::uint8_t latency_ms_ = kFt232rDefaultLatencyMs;
  std::uint32_t baud_divisor_ = 0;
  std::uint16_t data_ = 8;
  std::uint16_t modem_ = 0;
  std::uint64_t last_sent_ms_ = 0;
};

}  // namespace tavlin
