// Frame rule of both links: lead byte 0x80, command byte, payload, and a
// check byte that makes the 8-bit sum of the whole frame 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlin {

inline constexpr std::uint8_t kLeadByte = 0x80;

// Bitwise NOT of the low 8 bits of the sum of the first `count` bytes.
// Over a whole well-formed frame it returns 0x00.
inline std::uint8_t FrameCheckByte(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
  return static_cast<std::uint8_t>(~sum);
}

// 8-bit wrapping sum of `count` bytes.
inline std::uint8_t ByteSum(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i) sum = static_cast<std::uint8_t>(sum + bytes[i]);
  return sum;
}

// Stores the check byte of an n-byte frame at offset n - 1.
inline void SealFrame(std::uint8_t* frame, std::size_t n) {
  frame[n - 1] = FrameCheckByte(frame, n - 1);
}

// Status rule of the bootloader link: 0x00 (also a reply that never came)
// and 0x7F are failures, every other status byte is success.
inline bool StatusOk(std::uint8_t status_byte) {
  return status_byte != 0x00 && status_byte != 0x7F;
}

// Handshake rule: the four bytes sum to 0xFF.
inline bool HandshakeSumOk(const std::uint8_t* reply4) {
  return ByteSum(reply4, 4) == 0xFF;
}

}  // namespace tavlin
