// The bootloader dialogue: opening, handshake, kind check, reads, closing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "firmware/firmware_image.h"
#include "link/bridge.h"
#include "link/clock.h"

namespace tavlin {

// Time-outs of the phases, milliseconds.
inline constexpr std::uint32_t kOpenReadTimeoutMs = 1000;
inline constexpr std::uint32_t kOpenWriteTimeoutMs = 32;
// F149 read-out, program and settings phases.
inline constexpr std::uint32_t kF149ReadTimeoutMs = 5000;
inline constexpr std::uint32_t kF149ReadWriteTimeoutMs = 5000;
// F2419 read-out from the program phase on: the unit streams its whole
// program in one reply, and each piece of it may take up to 12 s.
inline constexpr std::uint32_t kF2419ReadTimeoutMs = 12000;
inline constexpr std::uint32_t kF2419ReadWriteTimeoutMs = 5000;

enum class SessionFailure {
  kNone,
  kNoBridge,           // the bridge could not be opened
  kGarbledAnswer,      // 4 bytes arrived, sum not 0xFF
  kNoProgrammingMode,  // fewer than 4 bytes arrived
  kWrongKind,          // kind byte not the one expected
};

// Operator texts of a failure class; an empty member leaves its line as it
// is.
struct FailureTexts {
  std::optional<std::string> cmd;
  std::optional<std::string> hint;
};
// Texts as a worker thread shows them. A worker that cannot open the bridge
// ends its job there, so it says so on the command line as well
// ("Ошибка подключения..."), not only in the hint.
FailureTexts WorkerFailureTexts(SessionFailure failure);

struct SessionResult {
  SessionFailure failure = SessionFailure::kNone;
  UnitKind kind = 0;         // byte 2 of a valid handshake reply
  std::size_t received = 0;  // handshake bytes that arrived
  BridgeOpenResult open;     // why the open failed (kNoBridge)
  bool ok() const { return failure == SessionFailure::kNone; }
};

// Opening: open by "USB Zarvel", then ConfigureBridge.
BridgeOpenResult OpenBridge(Bridge& bridge, Clock& clock);
// The configuration that follows every successful open: reset, 5 ms pause,
// purge, latency 16 ms, read the latency back, time-outs read 1000 / write
// 32. The search tick shows its configuring text between the two.
void ConfigureBridge(Bridge& bridge, Clock& clock);
// Handshake on an open bridge: 80 20 5F, 4 bytes judged by their sum. All
// four must have arrived: a partial reply whose missing bytes read as zero
// can sum to 0xFF too (80 7F 00, a refusal), and is kNoProgrammingMode.
SessionResult Handshake(Bridge& bridge);
// Opening followed by the handshake. On kNoBridge nothing stays open; on
// every other result (success or a handshake failure) the bridge is open
// and the caller releases it: CloseBootloaderSession after a transfer,
// Bridge::Close after a failure.
SessionResult OpenBootloaderSession(Bridge& bridge, Clock& clock);
// kNone when `kind` is `expected`, else kWrongKind.
SessionFailure CheckKind(UnitKind kind, UnitKind expected);

enum class ReadStatus {
  kOk,
  kRefused,  // status byte 0x00 or 0x7F (a reply that never came reads 0x00)
  kShort,    // status byte good but some data bytes did not arrive (the
             // reply's trailing check byte alone may be missing): only the
             // bytes that came are stored, the caller must not save zeros
             // in place of the rest as if they were the unit's memory
};

// F149: program block b (0..233) at 0x1000 + 256*b into `dest` (256 bytes).
ReadStatus ReadF149ProgramBlock(Bridge& bridge, int block, std::uint8_t* dest);
// F149: settings block i (0..15) at 128*i into `dest` (128 bytes).
ReadStatus ReadF149SettingsBlock(Bridge& bridge, int block, std::uint8_t* dest);
inline constexpr int kF149ProgramBlocks = 234;
inline constexpr int kF149SettingsBlocks = 16;
inline constexpr std::size_t kF149ProgramBlockSize = 256;
inline constexpr std::size_t kF149SettingsBlockSize = 128;
inline std::uint16_t F149ProgramBlockAddress(int b) {
  return static_cast<std::uint16_t>(0x1000 + 256 * b);
}
inline std::uint16_t F149SettingsBlockAddress(int i) {
  return static_cast<std::uint16_t>(128 * i);
}

// F2419: the whole program streamed into `image` as the read-out thread
// lays it: status pair at offsets 8 and 9, then 577 bytes from offset 8 and
// 100 pieces of 1200 bytes from offset 585 (the reply's check byte lands on
// offset 120584). `after_piece(k)` runs after piece k (0..99). A refused
// status pair reads nothing more; a short piece ends the read (kShort).
ReadStatus ReadF2419Program(Bridge& bridge, FirmwareImage& image,
                            const std::function<void(int)>& after_piece);
// F2419: the whole settings into `image`: status pair at offsets 120584 and
// 120585, then 2049 bytes from offset 120584 (the reply's check byte lands
// on offset 122632). A refused status pair reads nothing more.
ReadStatus ReadF2419Settings(Bridge& bridge, FirmwareImage& image);

// Closing command 80 22 5D; no answer is read.
void SendClosingCommand(Bridge& bridge);
// Closing command, then release.
void CloseBootloaderSession(Bridge& bridge);

}  // namespace tavlin
