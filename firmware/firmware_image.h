// Firmware image of the unit: the 8-byte header, the program area and the
// settings area, laid out as a program + settings file of its kind.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavlin {

// Hardware variant of the unit: first byte of every firmware file and byte 2
// of the bootloader's handshake reply.
using UnitKind = std::uint8_t;
inline constexpr UnitKind kKindF149 = 11;
inline constexpr UnitKind kKindF2419 = 12;

inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kSettingsAreaSize = 2048;
inline constexpr std::size_t kF149ProgramSize = 59904;    // 234 blocks of 256
inline constexpr std::size_t kF2419ProgramSize = 120576;  // one streamed area
inline constexpr std::size_t kImageBufferSize = 150000;

// Header offsets.
inline constexpr std::size_t kHdrKind = 0;
inline constexpr std::size_t kHdrExtraMark = 2;  // F2419 only: 0xFF
inline constexpr std::size_t kHdrMarkA = 3;
inline constexpr std::size_t kHdrMarkB = 5;
inline constexpr std::size_t kHdrSettingsMark = 7;
inline constexpr std::uint8_t kSettingsMark = 0x08;

// What a variant looks like in files and in memory.
struct KindLayout {
  UnitKind kind;
  const char* name;          // "F149" / "F2419"
  std::size_t program_size;  // P
  std::uint8_t mark_a;       // header byte 3 when the program is present
  std::uint8_t mark_b;       // header byte 5 when the program is present
  std::uint8_t extra_mark;   // header byte 2 when the program is present
  // File sizes of the three kinds.
  constexpr std::size_t ProgramFileSize() const {
    return kHeaderSize + program_size;
  }
  constexpr std::size_t FullFileSize() const {
    return kHeaderSize + program_size + kSettingsAreaSize;
  }
  // Offset of the settings area inside the image (and in a full file).
  constexpr std::size_t SettingsOffset() const {
    return kHeaderSize + program_size;
  }
};

inline constexpr KindLayout kF149Layout{kKindF149, "F149", kF149ProgramSize,
                                        0x64,      0x86,   0x00};
inline constexpr KindLayout kF2419Layout{kKindF2419, "F2419", kF2419ProgramSize,
                                         0xFF,       0xD7,    0xFF};
inline constexpr std::size_t kSettingsFileSize =
    kHeaderSize + kSettingsAreaSize;

// The layout of a known kind, or nullptr for any other byte.
inline const KindLayout* LayoutOf(UnitKind kind) {
  if (kind == kKindF149) return &kF149Layout;
  if (kind == kKindF2419) return &kF2419Layout;
  return nullptr;
}

// The 8-byte header as stored at the start of a file and an image.
struct ImageHeader {
  std::array<std::uint8_t, kHeaderSize> bytes{};

  UnitKind kind() const { return bytes[kHdrKind]; }
  std::uint8_t mark_a() const { return bytes[kHdrMarkA]; }
  std::uint8_t mark_b() const { return bytes[kHdrMarkB]; }
  std::uint8_t settings_mark() const { return bytes[kHdrSettingsMark]; }
  // Program marks A and B are those of the layout.
  bool HasProgram(const KindLayout& layout) const {
    return mark_a() == layout.mark_a && mark_b() == layout.mark_b;
  }
  bool HasSettings() const { return settings_mark() == kSettingsMark; }
};

// 150000-byte buffer, zero-filled, in the layout of a program + settings file.
class FirmwareImage {
 public:
  FirmwareImage() : bytes_(kImageBufferSize, 0) {}

  std::uint8_t* data() { return bytes_.data(); }
  const std::uint8_t* data() const { return bytes_.data(); }
  std::size_t size() const { return bytes_.size(); }
  std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
  std::uint8_t operator[](std::size_t i) const { return bytes_[i]; }

  void Clear() { std::fill(bytes_.begin(), bytes_.end(), 0); }
  ImageHeader Header() const {
    ImageHeader h;
    std::copy(bytes_.begin(), bytes_.begin() + kHeaderSize, h.bytes.begin());
    return h;
  }
  bool operator==(const FirmwareImage& other) const = default;

 private:
  std::vector<std::uint8_t> bytes_;
};

}  // namespace tavlin
