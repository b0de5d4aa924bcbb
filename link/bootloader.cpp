#include "link/bootloader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "link/frame.h"
#include "link/link_texts.h"

namespace tavlin {
namespace {

constexpr std::uint8_t kCmdHandshake = 0x20;
constexpr std::uint8_t kCmdClose = 0x22;
constexpr std::uint8_t kCmdReadProgram = 0x2A;
constexpr std::uint8_t kCmdReadSettings = 0x32;

constexpr std::uint8_t kLatencyMs = 16;
constexpr std::uint32_t kResetPauseMs = 5;
constexpr std::size_t kHandshakeReplySize = 4;

// F149 block read: 80 cmd aL aH nL nH k; reply: lead, status, two bytes the
// tool does not examine, the data, the check byte.
constexpr std::size_t kF149ReadFrameSize = 7;
constexpr std::size_t kF149ReplyDataOffset = 4;

// F2419 streamed reads: the status pair is read alone, then the rest.
constexpr std::size_t kStatusPairSize = 2;
constexpr std::size_t kF2419FirstPiece = 577;
constexpr std::size_t kF2419PieceSize = 1200;
constexpr int kF2419Pieces = 100;
constexpr std::size_t kF2419ProgramOffset = kHeaderSize;  // image offset 8
constexpr std::size_t kF2419SettingsOffset =
    kHeaderSize + kF2419ProgramSize;  // 120584

// True when the whole frame went out. A request the unit did not take is
// never answered: its reply is not waited for.
bool SendCommand(Bridge& bridge, std::uint8_t command) {
  std::array<std::uint8_t, 3> frame{};
  BuildFrame(frame.data(), frame.size(), command);
  return WriteFrame(bridge, frame);
}

// One F149 block read. A reply whose status is good but whose data bytes did
// not all arrive is kShort: the bytes that did arrive are copied, the rest
// of `dest` stays as it was. The reply's check byte is not needed.
ReadStatus ReadF149Block(Bridge& bridge, std::uint8_t command,
                         std::uint16_t address, std::uint16_t count,
                         std::uint8_t* dest) {
  std::array<std::uint8_t, kF149ReadFrameSize> frame{};
  std::array<std::uint8_t, 4> payload{};
  PutLe16(payload.data(), address);
  PutLe16(payload.data() + 2, count);
  BuildFrame(frame.data(), frame.size(), command, payload.data(),
             payload.size());
  // A request the unit did not take ends as a refused block would after
  // its read time-out, without waiting for it.
  if (!WriteFrame(bridge, frame)) return ReadStatus::kRefused;

  const std::size_t reply_size = kF149ReplyDataOffset + count + 1;
  std::vector<std::uint8_t> reply(reply_size, 0);
  const std::size_t got = bridge.Read(reply.data(), reply_size);
  if (!StatusOk(reply[1])) return ReadStatus::kRefused;
  const std::size_t data_end = kF149ReplyDataOffset + count;
  if (got < data_end) {
    if (got > kF149ReplyDataOffset) {
      std::memcpy(dest, reply.data() + kF149ReplyDataOffset,
                  got - kF149ReplyDataOffset);
    }
    return ReadStatus::kShort;
  }
  std::memcpy(dest, reply.data() + kF149ReplyDataOffset, count);
  return ReadStatus::kOk;
}

// Reads `count` bytes into `dest` after clearing it; true when the bytes
// that matter (all but `spare` trailing ones) arrived.
bool ReadPiece(Bridge& bridge, std::uint8_t* dest, std::size_t count,
               std::size_t spare) {
  std::memset(dest, 0, count);
  return bridge.Read(dest, count) + spare >= count;
}

// The first two bytes of a streamed F2419 reply, read alone into `dest`
// (lead byte, status byte); true when the status byte is good. The rest of
// the reply is then read over them.
bool ReadStatusPair(Bridge& bridge, std::uint8_t* dest) {
  std::memset(dest, 0, kStatusPairSize);
  bridge.Read(dest, kStatusPairSize);
  return StatusOk(dest[1]);
}

}  // namespace

FailureTexts WorkerFailureTexts(SessionFailure failure) {
  switch (failure) {
    case SessionFailure::kNone:
      return {};
    case SessionFailure::kNoBridge:
      // The worker's job ends here and the window is given back with these
      // texts on it: a command line still reading "Прошивка БОИ..." or
      // "Считывание БОИ..." would tell the operator the job goes on.
      return {std::string(texts::kConnectError),
              std::string(texts::kNoBridgeWorkerHint)};
    case SessionFailure::kGarbledAnswer:
      return {std::string(texts::kConnectError),
              std::string(texts::kGarbledAnswerHint)};
    case SessionFailure::kNoProgrammingMode:
      return {std::string(texts::kConnectError),
              std::string(texts::kNoProgrammingModeHint)};
    case SessionFailure::kWrongKind:
      return {std::string(texts::kConnectError),
              std::string(texts::kWrongKindHint)};
  }
  return {};
}

BridgeOpenResult OpenBridge(Bridge& bridge, Clock& clock) {
  BridgeOpenResult result = bridge.OpenByDescription(kBridgeDescription);
  if (result.ok()) ConfigureBridge(bridge, clock);
  return result;
}

void ConfigureBridge(Bridge& bridge, Clock& clock) {
  bridge.ResetDevice();
  // The bridge needs a moment after the reset before it takes commands.
  clock.SleepMs(kResetPauseMs);
  bridge.Purge();
  bridge.SetLatencyTimer(kLatencyMs);
  bridge.GetLatencyTimer();
  bridge.SetTimeouts(kOpenReadTimeoutMs, kOpenWriteTimeoutMs);
}

SessionResult Handshake(Bridge& bridge) {
  std::array<std::uint8_t, kHandshakeReplySize> reply{};
  SessionResult result;
  result.open.status = BridgeOpenStatus::kOk;
  // No answer comes to a request that did not go out: as with a unit
  // outside its bootloader, nothing was received.
  result.received = SendCommand(bridge, kCmdHandshake)
                        ? bridge.Read(reply.data(), reply.size())
                        : 0;
  // The sum alone would accept a partial reply whose missing bytes read as
  // zero (80 7F, a refusal, sums to 0xFF): all four bytes must be there.
  if (result.received == kHandshakeReplySize && HandshakeSumOk(reply.data())) {
    result.kind = reply[2];
    return result;
  }
  result.failure = result.received == kHandshakeReplySize
                       ? SessionFailure::kGarbledAnswer
                       : SessionFailure::kNoProgrammingMode;
  return result;
}

// kNoBridge: the bridge was never opened (Close is still called so a
// half-open backend is released). Any other result: the bridge is open and
// the caller releases it, with or without the closing command.
SessionResult OpenBootloaderSession(Bridge& bridge, Clock& clock) {
  BridgeOpenResult open = OpenBridge(bridge, clock);
  if (!open.ok()) {
    bridge.Close();
    SessionResult result;
    result.failure = SessionFailure::kNoBridge;
    result.open = open;
    return result;
  }
  SessionResult result = Handshake(bridge);
  result.open = open;
  return result;
}

SessionFailure CheckKind(UnitKind kind, UnitKind expected) {
  return kind == expected ? SessionFailure::kNone : SessionFailure::kWrongKind;
}

ReadStatus ReadF149ProgramBlock(Bridge& bridge, int block, std::uint8_t* dest) {
  if (block < 0 || block >= kF149ProgramBlocks) return ReadStatus::kRefused;
  return ReadF149Block(bridge, kCmdReadProgram, F149ProgramBlockAddress(block),
                       kF149ProgramBlockSize, dest);
}

ReadStatus ReadF149SettingsBlock(Bridge& bridge, int block,
                                 std::uint8_t* dest) {
  if (block < 0 || block >= kF149SettingsBlocks) return ReadStatus::kRefused;
  return ReadF149Block(bridge, kCmdReadSettings,
                       F149SettingsBlockAddress(block), kF149SettingsBlockSize,
                       dest);
}

// A piece that arrives short ends the read at once: the unit has stopped
// sending, and every further piece would only wait out its time-out.
ReadStatus ReadF2419Program(Bridge& bridge, FirmwareImage& image,
                            const std::function<void(int)>& after_piece) {
  std::uint8_t* base = image.data() + kF2419ProgramOffset;
  if (!SendCommand(bridge, kCmdReadProgram)) return ReadStatus::kRefused;
  if (!ReadStatusPair(bridge, base)) return ReadStatus::kRefused;
  if (!ReadPiece(bridge, base, kF2419FirstPiece, 0)) return ReadStatus::kShort;
  for (int k = 0; k < kF2419Pieces; ++k) {
    // The last piece ends with the reply's check byte, which is not kept.
    const std::size_t spare = k == kF2419Pieces - 1 ? 1 : 0;
    if (!ReadPiece(bridge, base + kF2419FirstPiece + kF2419PieceSize * k,
                   kF2419PieceSize, spare)) {
      return ReadStatus::kShort;
    }
    if (after_piece) after_piece(k);
  }
  return ReadStatus::kOk;
}

ReadStatus ReadF2419Settings(Bridge& bridge, FirmwareImage& image) {
  std::uint8_t* base = image.data() + kF2419SettingsOffset;
  if (!SendCommand(bridge, kCmdReadSettings)) return ReadStatus::kRefused;
  if (!ReadStatusPair(bridge, base)) return ReadStatus::kRefused;
  if (!ReadPiece(bridge, base, kSettingsAreaSize + 1, 1)) {
    return ReadStatus::kShort;
  }
  return ReadStatus::kOk;
}

// The unit answers nothing to its closing command; a frame that did not go
// out leaves it in its bootloader, which the next session finds again.
void SendClosingCommand(Bridge& bridge) {
  static_cast<void>(SendCommand(bridge, kCmdClose));
}

void CloseBootloaderSession(Bridge& bridge) {
  SendClosingCommand(bridge);
  bridge.Close();
}

}  // namespace tavlin
