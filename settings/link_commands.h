// Every command of the settings link (the unit's running program on its
// virtual serial port): code, request and reply lengths. The dialog and the
// emulated unit both frame by this table; the command byte alone fixes a
// frame's length.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tavlin {

struct LinkCommand {
  std::uint8_t code;
  std::size_t request_length;
  std::size_t reply_length;  // 0: no reply is read
};
inline constexpr LinkCommand kCmdConnect{0x04, 3, 4};
inline constexpr LinkCommand kCmdDisconnect{0x08, 3, 0};
inline constexpr LinkCommand kCmdReadClock{0x12, 3, 11};
inline constexpr LinkCommand kCmdReadUnitIdent{0x14, 3, 98};
inline constexpr LinkCommand kCmdReadCraneIdent{0x16, 3, 108};
inline constexpr LinkCommand kCmdWriteCraneIdent{0x30, 108, 3};
inline constexpr LinkCommand kCmdSetClock{0x38, 11, 3};
inline constexpr LinkCommand kCmdWriteUnitNumber{0x3A, 12, 3};
inline constexpr LinkCommand kLinkCommands[] = {
    kCmdConnect,        kCmdDisconnect,      kCmdReadClock, kCmdReadUnitIdent,
    kCmdReadCraneIdent, kCmdWriteCraneIdent, kCmdSetClock,  kCmdWriteUnitNumber,
};
// The longest frame of the link, either way.
inline constexpr std::size_t kLinkBufferSize = 108;

}  // namespace tavlin
