// Frame rule of both links: lead byte 0x80, command byte, payload, and a
// check byte that makes the 8-bit sum of the whole frame 0xFF.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tavlin {

inline constexpr std::uint8_t kLeadByte = 0x80;

// Bitwise NOT of the low 8 bits of the sum of the first `count` bytes.
// Over a whole well-formed frame it returns 0x00.
inline std::uint8_t FrameCheckByte(const std::uint8_t* bytes,
                                   std::size_t count) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    sum = static_cast<std::uint8_t>(sum + bytes[i]);
  return static_cast<std::uint8_t>(~sum);
}

// 8-bit wrapping sum of `count` bytes.
inline std::uint8_t ByteSum(const std::uint8_t* bytes, std::size_t count) {
  std::uint8_t sum = 0;
  for (std::size_t i = 0; i < count; ++i)
    sum = static_cast<std::uint8_t>(sum + bytes[i]);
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

// Stores a 16-bit number low byte first, as every frame carries numbers.
inline void PutLe16(std::uint8_t* at, std::uint16_t value) {
  at[0] = static_cast<std::uint8_t>(value & 0xFF);
  at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline std::uint16_t GetLe16(const std::uint8_t* at) {
  return static_cast<std::uint16_t>(at[0] | (at[1] << 8));
}

// Builds an n-byte frame (n >= 3) in `out`: clears it, stores the lead byte,
// the command byte, `payload_size` payload bytes from offset 2 (n - 3 at
// most) and the check byte. Returns n.
inline std::size_t BuildFrame(std::uint8_t* out, std::size_t n,
                              std::uint8_t command,
                              const std::uint8_t* payload = nullptr,
                              std::size_t payload_size = 0) {
  std::memset(out, 0, n);
  out[0] = kLeadByte;
  out[1] = command;
  if (payload_size > n - 3) payload_size = n - 3;
  if (payload_size > 0) std::memcpy(out + 2, payload, payload_size);
  SealFrame(out, n);
  return n;
}

}  // namespace tavlin
