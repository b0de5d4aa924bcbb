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
  // A reply that carries a record (the unit's clock or identification, the
  // crane's) is of use only when every byte of the record arrived: the
  // bytes from the lead byte to the record's last one. A cut reply reads as
  // zeros past the cut, and zeros shown as read would go back into the unit
  // with the next write. 0: the reply only acknowledges and its sum decides.
  std::size_t record_end = 0;
};
inline constexpr LinkCommand kCmdConnect{0x04, 3, 4};
inline constexpr LinkCommand kCmdDisconnect{0x08, 3, 0};
inline constexpr LinkCommand kCmdReadClock{0x12, 3, 11, 10};
inline constexpr LinkCommand kCmdReadUnitIdent{0x14, 3, 98, 96};
inline constexpr LinkCommand kCmdReadCraneIdent{0x16, 3, 108, 107};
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
