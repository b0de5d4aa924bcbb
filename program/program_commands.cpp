/*
 * Builds the bootloader's programming frames into caller buffers and runs the exchanges that send
 * them and read the three-byte reply. Each builder goes through StartFrame, which checks the size
 * and clears the buffer before writing the lead and command bytes; it then writes its payload and
 * calls SealFrame over the frame's full length. The F149 builders carry 16-bit little-endian
 * addresses and lengths, and the F2419 builders carry whole areas. The waits poll the bridge on
 * the given clock before reading, and the hint builders append fixed-width hex numbers to the
 * operator texts.
 */
#include "program/program_commands.h"

#include <algorithm>
#include <cstdio>

#include "link/frame.h"
#include "program/program_texts.h"

namespace tavlin {
namespace {

// These command bytes are shared by both sets, and the builder decides the payload: 0x26 gives
// either the 7-byte F149 check or the bare 3-byte F2419 check.
constexpr std::uint8_t kCmdEraseSegment = 0x2E;
constexpr std::uint8_t kCmdCheckErased = 0x26;
constexpr std::uint8_t kCmdWriteProgram = 0x28;
constexpr std::uint8_t kCmdWriteSettings = 0x34;
constexpr std::uint8_t kCmdEraseProgramMemory = 0x24;

// Clears `frame`, puts lead and command bytes in place; false when the
// buffer cannot hold `length` bytes.
bool StartFrame(std::span<std::uint8_t> frame, std::size_t length,
                std::uint8_t command) {
  // The size is checked before the fill, so a short buffer is left untouched and the caller gets
  // length 0.
  if (frame.size() < length) return false;
  std::fill(frame.begin(), frame.end(), 0);
  frame[0] = kLeadByte;
  frame[1] = command;
  return true;
}

// An addressed F149 data frame: address, data length, data, check byte.
std::size_t DataBlock(std::span<std::uint8_t> frame, std::uint8_t command,
                      std::uint16_t address, const std::uint8_t* data,
                      std::size_t data_length) {
  // Lead, command, two address bytes and two length bytes make the 6-byte head, and one check byte
  // closes the frame, so a 128-byte program block gives 135 bytes.
  const std::size_t length = 6 + data_length + 1;
  if (!StartFrame(frame, length, command)) return 0;
  PutLe16(frame.data() + 2, address);
  PutLe16(frame.data() + 4, static_cast<std::uint16_t>(data_length));
  std::copy(data, data + data_length, frame.begin() + 6);
  SealFrame(frame.data(), length);
  return length;
}

// A whole-area F2419 frame: the data right after the command byte.
std::size_t AreaFrame(std::span<std::uint8_t> frame, std::uint8_t command,
                      const std::uint8_t* data, std::size_t data_length) {
  // For the F2419 program area this is 2 + 120576 + 1 = 120579 bytes.
  const std::size_t length = 2 + data_length + 1;
  if (!StartFrame(frame, length, command)) return 0;
  std::copy(data, data + data_length, frame.begin() + 2);
  SealFrame(frame.data(), length);
  return length;
}

std::size_t BareFrame(std::span<std::uint8_t> frame, std::uint8_t command) {
  if (!StartFrame(frame, 3, command)) return 0;
  SealFrame(frame.data(), 3);
  return 3;
}

}  // namespace

// Indices 0..2 read the table. Index 3 gives 0x1200, and index 118 gives 0x1200 + 0x200 * 115 =
// 0xF800.
std::uint16_t F149EraseSegmentAddress(int i) {
  static constexpr std::uint16_t kSmallSegments[] = {0x1000, 0x1080, 0x1100};
  if (i < 3) return kSmallSegments[i];
  return static_cast<std::uint16_t>(0x1200 + 0x200 * (i - 3));
}

std::size_t EraseSegment(std::span<std::uint8_t> frame, std::uint16_t address) {
  if (!StartFrame(frame, kEraseSegmentLength, kCmdEraseSegment)) return 0;
  PutLe16(frame.data() + 2, address);
  SealFrame(frame.data(), kEraseSegmentLength);
  return kEraseSegmentLength;
}

std::size_t CheckErased(std::span<std::uint8_t> frame, std::uint16_t start,
                        std::uint16_t length) {
  if (!StartFrame(frame, kCheckErasedF149Length, kCmdCheckErased)) return 0;
  PutLe16(frame.data() + 2, start);
  PutLe16(frame.data() + 4, length);
  SealFrame(frame.data(), kCheckErasedF149Length);
  return kCheckErasedF149Length;
}

std::size_t WriteProgramBlock(std::span<std::uint8_t> frame,
                              std::uint16_t address,
                              const std::uint8_t* data128) {
  return DataBlock(frame, kCmdWriteProgram, address, data128,
                   kProgramBlockData);
}

std::size_t WriteSettingsBlock(std::span<std::uint8_t> frame,
                               std::uint16_t address,
                               const std::uint8_t* data121) {
  return DataBlock(frame, kCmdWriteSettings, address, data121,
                   kSettingsBlockData);
}

std::size_t EraseProgramMemory(std::span<std::uint8_t> frame) {
  return BareFrame(frame, kCmdEraseProgramMemory);
}

std::size_t CheckErased(std::span<std::uint8_t> frame) {
  return BareFrame(frame, kCmdCheckErased);
}

std::size_t WriteProgramArea(std::span<std::uint8_t> frame,
                             const std::uint8_t* data120576) {
  return AreaFrame(frame, kCmdWriteProgram, data120576,
                   kWriteProgramAreaLength - 3);
}

std::size_t WriteSettingsArea(std::span<std::uint8_t> frame,
                              const std::uint8_t* data2048) {
  return AreaFrame(frame, kCmdWriteSettings, data2048,
                   kWriteSettingsAreaLength - 3);
}

bool CommandReply::ok() const { return StatusOk(bytes[1]); }

// The loop stops after the first poll that sees bytes, but that poll still sleeps. With 100 polls
// of 100 ms, the wait lasts about ten seconds at most before 0 is returned.
std::size_t AwaitReply(Bridge& bridge, Clock& clock, int polls,
                       std::uint32_t interval_ms,
                       const std::function<void()>& on_poll) {
  std::size_t received = 0;
  for (int poll = 0; poll < polls && received == 0; ++poll) {
    received = bridge.BytesWaiting();
    if (on_poll) on_poll();
    clock.SleepMs(interval_ms);
  }
  return received;
}

CommandReply ReadReply(Bridge& bridge) {
  CommandReply reply;
  // Bytes the read did not deliver stay zero, so a missing reply reads as status 0x00, which
  // counts as a failure.
  reply.received = bridge.Read(reply.bytes.data(), reply.bytes.size());
  return reply;
}

CommandReply Exchange(Bridge& bridge, std::span<const std::uint8_t> frame) {
  // A frame that was not sent in full gets no read, and the cleared reply has received 0 and
  // status 0x00.
  if (!WriteFrame(bridge, frame)) return CommandReply{};
  return ReadReply(bridge);
}

CommandReply ExchangeCheckErasedF149(Bridge& bridge, Clock& clock,
                                     const std::function<void()>& on_poll) {
  std::array<std::uint8_t, kCheckErasedF149Length> frame{};
  CheckErased(frame, kF149CheckStart, kF149CheckLength);
  if (!WriteFrame(bridge, frame)) return CommandReply{};
  // The count returned here is not used. The reply is read whether or not a byte came, and that
  // read then waits up to the bridge's read time-out.
  AwaitReply(bridge, clock, kAwaitPolls, kLongPollMs, on_poll);
  return ReadReply(bridge);
}

std::string Hex4(std::uint16_t value) {
  char text[8];
  // The buffer holds the four digits and the terminator; for example, 0x0F80 prints as 0F80.
  std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(value));
  return text;
}

std::string Hex2(std::uint8_t value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02X", static_cast<unsigned>(value));
  return text;
}

// For example, 0x1080 gives kEraseFailedSmall followed by 1080, and 0xF800 gives kEraseFailed
// followed by F800.
std::string F149EraseFailureHint(std::uint16_t segment) {
  // The three small segments below 0x1200 are named with the 0x prefix and
  // a space, the large ones without either: the operator's texts have
  // always read that way.
  if (segment < 0x1200) {
    return std::string(program_texts::kEraseFailedSmall) + Hex4(segment);
  }
  return std::string(program_texts::kEraseFailed) + Hex4(segment);
}

std::string F149CheckFailureHint() { return program_texts::kCheckFailed; }

std::string F149WriteFailureHint(std::uint16_t number) {
  return std::string(program_texts::kWriteFailedAt) + Hex4(number);
}

// Reply byte 2 is shown as two digits, so a reply that never came gives 00.
std::string F2419EraseFailureHint(std::uint8_t code) {
  return std::string(program_texts::kEraseFailedCode) + Hex2(code);
}

std::string F2419CheckFailureHint(std::uint8_t code) {
  return std::string(program_texts::kCheckFailedCode) + Hex2(code);
}

std::string F2419WriteFailureHint(std::uint8_t code) {
  return std::string(program_texts::kWriteFailedCode) + Hex2(code);
}

}  // namespace tavlin
