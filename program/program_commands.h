// The bootloader's programming commands: erase, erase check and writes of
// both command sets, the three-byte reply every one of them gets, and the
// operator texts of their failures.
//
// The F149 bootloader takes addressed commands (one flash segment per
// erase, program data in 128-byte blocks, settings in 121-byte blocks); the
// F2419 bootloader takes whole-area commands without addresses. Command
// bytes 0x26, 0x28 and 0x34 occur in both sets with different payloads, so
// a frame is always built for a known variant.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "link/bridge.h"
#include "link/clock.h"

namespace tavlin {

// Frame lengths.
inline constexpr std::size_t kEraseSegmentLength = 5;
inline constexpr std::size_t kCheckErasedF149Length = 7;
inline constexpr std::size_t kProgramBlockData = 128;
inline constexpr std::size_t kWriteProgramBlockLength =
    6 + kProgramBlockData + 1;
inline constexpr std::size_t kSettingsBlockData = 121;
inline constexpr std::size_t kWriteSettingsBlockLength =
    6 + kSettingsBlockData + 1;
inline constexpr std::size_t kEraseProgramMemoryLength = 3;
inline constexpr std::size_t kCheckErasedF2419Length = 3;
inline constexpr std::size_t kWriteProgramAreaLength = 2 + 120576 + 1;
inline constexpr std::size_t kWriteSettingsAreaLength = 2 + 2048 + 1;
inline constexpr std::size_t kReplyLength = 3;

// F149 memory as the commands reach it. Program addresses 0x1000..0xF9FF
// map to image offset 8 + (address - 0x1000); 0xFA00 upward (the
// bootloader's own area and the vectors) is never erased or written.
inline constexpr int kF149EraseSegments = 119;
inline constexpr std::uint16_t kF149CheckStart = 0x1000;
inline constexpr std::uint16_t kF149CheckLength = 0xEA00;
inline constexpr int kF149ProgramWriteBlocks = 468;
inline constexpr int kF149SettingsWriteBlocks = 16;
// Segment i (0..118) in the order erased: three small segments 0x1000,
// 0x1080, 0x1100, then 116 segments of 512 bytes from 0x1200 to 0xF800.
std::uint16_t F149EraseSegmentAddress(int i);
// Program block k (0..467): 0x1000 + 128 k.
inline std::uint16_t F149ProgramWriteAddress(int k) {
  return static_cast<std::uint16_t>(0x1000 + 128 * k);
}
// Settings block n (0..15) at settings address 10 + 121 n: settings bytes
// 0..9 and 1946..2047 hold the unit's own data and are never sent.
inline std::uint16_t F149SettingsWriteAddress(int n) {
  return static_cast<std::uint16_t>(10 + 121 * n);
}

// Frame builders: each clears `frame`, fills in the frame and returns its
// length, or returns 0 and leaves `frame` alone when it is too small.
// F149 set.
std::size_t EraseSegment(std::span<std::uint8_t> frame, std::uint16_t address);
std::size_t CheckErased(std::span<std::uint8_t> frame, std::uint16_t start,
                        std::uint16_t length);
std::size_t WriteProgramBlock(std::span<std::uint8_t> frame,
                              std::uint16_t address,
                              const std::uint8_t* data128);
std::size_t WriteSettingsBlock(std::span<std::uint8_t> frame,
                               std::uint16_t address,
                               const std::uint8_t* data121);
// F2419 set.
std::size_t EraseProgramMemory(std::span<std::uint8_t> frame);
std::size_t CheckErased(std::span<std::uint8_t> frame);
std::size_t WriteProgramArea(std::span<std::uint8_t> frame,
                             const std::uint8_t* data120576);
std::size_t WriteSettingsArea(std::span<std::uint8_t> frame,
                              const std::uint8_t* data2048);

// The three-byte reply to every programming command. Byte 1 is the status
// (0x7F failed; 0x00 failed too, and is what a reply that never came leaves
// in the cleared buffer); byte 2 is a code the F2419 texts show.
struct CommandReply {
  std::array<std::uint8_t, kReplyLength> bytes{};
  std::size_t received = 0;  // as the read reported it; not judged
  bool ok() const;
  std::uint8_t code() const { return bytes[2]; }
};

// Waits for the first byte of a reply: up to `polls` polls, each asks the
// bridge how many bytes wait, calls `on_poll` and sleeps `interval_ms` on
// `clock`, even the poll that saw the reply. Returns the bytes seen waiting
// (0 when none came within the polls).
std::size_t AwaitReply(Bridge& bridge, Clock& clock, int polls,
                       std::uint32_t interval_ms,
                       const std::function<void()>& on_poll);

// Reads the 3-byte reply into a cleared buffer.
CommandReply ReadReply(Bridge& bridge);
// F149 exchange of EraseSegment, WriteProgramBlock, WriteSettingsBlock:
// write the frame, read the reply (the read waits up to its time-out). A
// frame that did not go out in full gives the cleared reply at once.
CommandReply Exchange(Bridge& bridge, std::span<const std::uint8_t> frame);
// F149 exchange of CheckErased: write, AwaitReply with 100 polls of 100 ms
// (the check of 59904 bytes takes the unit seconds), read the reply.
CommandReply ExchangeCheckErasedF149(Bridge& bridge, Clock& clock,
                                     const std::function<void()>& on_poll);

// Waits of the F2419 set: polls and interval.
inline constexpr int kAwaitPolls = 100;
inline constexpr std::uint32_t kLongPollMs = 100;     // erase, checks
inline constexpr std::uint32_t kSettingsPollMs = 10;  // settings write
inline constexpr std::uint32_t kFullGaugePauseMs = 100;
// Pieces of the F2419 program frame: a head, then 100 equal pieces.
inline constexpr std::size_t kProgramFrameHead = 579;
inline constexpr std::size_t kProgramFramePiece = 1200;
inline constexpr int kProgramFramePieces = 100;

// Time-outs of a run that writes the program area (read and write, ms).
inline constexpr std::uint32_t kF149ProgramTimeoutMs = 12000;
inline constexpr std::uint32_t kF2419ProgramTimeoutMs = 20000;

// Failure hints. F149: addresses as four upper-case hex digits.
std::string F149EraseFailureHint(std::uint16_t segment);
std::string F149CheckFailureHint();
// `number` is the block address for program blocks and 121 n for settings
// block n (ten less than the settings address in the frame).
std::string F149WriteFailureHint(std::uint16_t number);
// F2419: the text followed by reply byte 2 as two upper-case hex digits.
std::string F2419EraseFailureHint(std::uint8_t code);
std::string F2419CheckFailureHint(std::uint8_t code);
std::string F2419WriteFailureHint(std::uint8_t code);

// Upper-case hexadecimal with a fixed number of digits, no prefix.
std::string Hex4(std::uint16_t value);
std::string Hex2(std::uint8_t value);

}  // namespace tavlin
