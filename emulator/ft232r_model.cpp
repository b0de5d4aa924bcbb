#include "emulator/ft232r_model.h"

#include <algorithm>

namespace tavlin {
namespace {

constexpr std::size_t kPayload = kFt232rPacketSize - 2;
// Modem status: CTS and DSR set, low nibble 1 as the chip reports it; line
// status: transmitter holding register and shift register empty.
constexpr std::uint8_t kModemStatus = 0x31;
constexpr std::uint8_t kLineStatus = 0x60;
constexpr std::uint8_t kDirIn = 0x80;
constexpr std::uint8_t kTypeMask = 0x60;
constexpr std::uint8_t kTypeVendor = 0x40;

// The EEPROM word at `address`: blank, as a chip whose strings live in the
// internal EEPROM read by the USB side only.
std::uint16_t EepromWord(std::uint16_t) { return 0xFFFF; }

}  // namespace

std::optional<std::vector<std::uint8_t>> Ft232rModel::Control(
    std::uint8_t request_type, std::uint8_t request, std::uint16_t value,
    std::uint16_t index, std::uint16_t length) {
  if ((request_type & kTypeMask) != kTypeVendor) return std::nullopt;
  std::vector<std::uint8_t> reply;
  const bool in = (request_type & kDirIn) != 0;
  switch (request) {
    case kFtReset:
      if (in) return std::nullopt;
      if (value == 0 || value == 1) pending_.clear();
      break;
    case kFtModemCtrl:
      if (in) return std::nullopt;
      modem_ = value;
      break;
    case kFtSetFlowCtrl:
    case kFtSetEventChar:
    case kFtSetErrorChar:
    case kFtSetBitMode:
      if (in) return std::nullopt;
      break;
    case kFtSetBaudRate:
      if (in) return std::nullopt;
      baud_divisor_ = value | (static_cast<std::uint32_t>(index >> 8) << 16);
      break;
    case kFtSetData:
      if (in) return std::nullopt;
      data_ = value;
      break;
    case kFtGetModemStatus:
      if (!in) return std::nullopt;
      reply = {kModemStatus, kLineStatus};
      break;
    case kFtSetLatencyTimer:
      if (in) return std::nullopt;
      // The chip takes 1..255; 0 would send every byte at once.
      latency_ms_ = static_cast<std::uint8_t>(std::max<std::uint16_t>(
          1, std::min<std::uint16_t>(value & 0xFF, 255)));
      break;
    case kFtGetLatencyTimer:
      if (!in) return std::nullopt;
      reply = {latency_ms_};
      break;
    case kFtReadPins:
      if (!in) return std::nullopt;
      reply = {0xFF};
      break;
    case kFtReadEeprom: {
      if (!in) return std::nullopt;
      const std::uint16_t word = EepromWord(index);
      reply = {static_cast<std::uint8_t>(word & 0xFF),
               static_cast<std::uint8_t>(word >> 8)};
      break;
    }
    default:
      return std::nullopt;
  }
  if (reply.size() > length) reply.resize(length);
  return reply;
}

void Ft232rModel::FromSerial(const std::uint8_t* data, std::size_t count) {
  pending_.insert(pending_.end(), data, data + count);
}

std::uint64_t Ft232rModel::NextInAt(std::uint64_t now_ms) const {
  if (pending_.size() >= kPayload) return now_ms;
  return std::max(now_ms, last_sent_ms_ + latency_ms_);
}

std::vector<std::uint8_t> Ft232rModel::TakeInPackets(std::uint64_t now_ms) {
  std::vector<std::uint8_t> out;
  const bool timer_expired = now_ms >= last_sent_ms_ + latency_ms_;
  if (pending_.size() < kPayload && !timer_expired) return out;
  // Every full packet at once; the rest only when the timer expired.
  do {
    const std::size_t n = std::min(kPayload, pending_.size());
    if (n < kPayload && !timer_expired) break;
    out.push_back(kModemStatus);
    out.push_back(kLineStatus);
    out.insert(out.end(), pending_.begin(),
               pending_.begin() + static_cast<std::ptrdiff_t>(n));
    pending_.erase(pending_.begin(),
                   pending_.begin() + static_cast<std::ptrdiff_t>(n));
    if (n < kPayload) break;  // a short packet ends the transfer
  } while (!pending_.empty() || timer_expired);
  last_sent_ms_ = now_ms;
  return out;
}

}  // namespace tavlin
