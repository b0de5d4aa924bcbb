// The unit's bootloader as the unit runs it, for both variants: handshake,
// reads, flash erase / erase check / write, closing; with injected faults.
//
// The bootloader answers one frame at a time. Frames arrive as a byte
// stream, possibly in pieces: a frame starts at a 0x80 byte, its length is
// fixed by the command byte and the variant (no length field), bytes before
// a lead byte and frames with an unknown command byte are skipped. A frame
// whose check byte is wrong is refused (0x7F, code kCodeBadCheck).
//
// Replies: handshake 80 S K C (S the command byte, K the kind byte, C the
// check byte); reads 80 S, the read header (F149: the address), the data,
// the check byte; programming commands 80 S code. The success status S is
// the command byte itself (never 0x00 or 0x7F); a refusal is 80 7F code.
// After the closing command (0x22) the bootloader answers nothing until it
// is re-entered (Reenter(); the sim bridge does it on every open).
//
// Memory (flash: erased bytes read 0xFF, a write only clears bits):
//   F149  program memory indexed by unit address 0x0000..0xFFFF, the
//         program area is 0x1000..0xF9FF; settings memory 0x000..0x7FF.
//   F2419 program memory indexed by offset in the program area
//         (0..120575); settings memory 0..2047.
// The bootloader erases the settings segments itself before it writes them,
// so a settings write stores its bytes as sent.
//
// Kind bytes other than 11 and 12 (for tests) use the F149 command set.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "emulator/faults.h"
#include "emulator/unit_endpoint.h"
#include "firmware/firmware_image.h"

namespace tavlin {

// Reply codes (byte 2 of a refusal) of the emulated bootloader.
inline constexpr std::uint8_t kCodeBadCheck = 0x01;
inline constexpr std::uint8_t kCodeBadAddress = 0x02;
inline constexpr std::uint8_t kCodeNotErased = 0x03;
inline constexpr std::uint8_t kCodeBadLength = 0x04;

inline constexpr std::uint8_t kRefusedStatus = 0x7F;

class BootloaderUnit final : public UnitEndpoint {
 public:
  explicit BootloaderUnit(UnitKind kind);

  UnitKind kind() const { return kind_; }
  bool IsF2419() const { return f2419_; }

  // Memory as described above; tests may read and change it directly.
  std::vector<std::uint8_t>& program() { return program_; }
  std::vector<std::uint8_t>& settings() { return settings_; }
  // Fills program and settings memory from an image of this variant's
  // layout (F149: image offset 8 + (address - 0x1000)); an area left out
  // keeps what the memory held.
  void LoadImage(const FirmwareImage& image, bool program = true,
                 bool settings = true);
  // The program area in image order (59904 or 120576 bytes).
  std::vector<std::uint8_t> ProgramArea() const;

  FaultSet& faults() { return faults_; }

  // Every frame received, oldest first: the latest kMaxFramesKept, and
  // fewer when they hold more than kMaxFrameBytesKept bytes (a long-running
  // tavlin-sim must not grow without end).
  const std::deque<std::vector<std::uint8_t>>& frames() const {
    return frames_;
  }
  void ClearFrames() {
    frames_.clear();
    frame_bytes_ = 0;
  }
  // Called with each frame as it is received (tavlin-sim --log).
  void SetFrameObserver(
      std::function<void(const std::vector<std::uint8_t>&)> observer) {
    observer_ = std::move(observer);
  }
  static constexpr std::size_t kMaxFramesKept = 4096;
  static constexpr std::size_t kMaxFrameBytesKept = 8 * 1024 * 1024;

  // True after the closing command, until re-entered.
  bool Closed() const { return closed_; }
  // Back into the bootloader: answers again, partial input is dropped.
  void Reenter();
  // Plugs a hung-up line back in.
  void Replug() { hung_up_ = false; }

  // UnitEndpoint.
  void Receive(const std::uint8_t* data, std::size_t count,
               std::uint64_t now_ms) override;
  std::size_t Available(std::uint64_t now_ms) const override;
  std::size_t Take(std::uint8_t* out, std::size_t max,
                   std::uint64_t now_ms) override;
  std::uint64_t NextReadyAt() const override;
  bool HungUp() const override { return hung_up_; }
  void DropPending() override { replies_.clear(); }

 private:
  struct Reply {
    std::uint64_t ready_at;
    std::vector<std::uint8_t> bytes;
    std::size_t taken = 0;
  };
  // What a frame touches, for faults matched by address.
  struct Range {
    MemoryArea area = MemoryArea::kProgram;
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };

  std::size_t FrameLength(std::uint8_t command) const;
  Range RangeOf(const std::vector<std::uint8_t>& frame) const;
  void HandleFrame(const std::vector<std::uint8_t>& frame,
                   std::uint64_t now_ms);
  // Carries out a checked frame; returns the reply (empty: none).
  std::vector<std::uint8_t> Execute(const std::vector<std::uint8_t>& frame,
                                    const FaultEffects& effects);
  std::vector<std::uint8_t> ReadReply(std::uint8_t command,
                                      const std::vector<std::uint8_t>& memory,
                                      std::size_t begin, std::size_t count,
                                      const std::uint8_t* header,
                                      std::size_t header_size) const;
  void Write(std::vector<std::uint8_t>& memory, std::size_t begin,
             const std::uint8_t* data, std::size_t count, bool flash,
             const std::vector<std::uint32_t>& corrupt);
  void Queue(std::vector<std::uint8_t> bytes, std::uint64_t ready_at);

  UnitKind kind_;
  bool f2419_;
  std::vector<std::uint8_t> program_;
  std::vector<std::uint8_t> settings_;
  FaultSet faults_;
  std::vector<std::uint8_t> input_;
  std::size_t input_start_ = 0;
  std::deque<Reply> replies_;
  std::deque<std::vector<std::uint8_t>> frames_;
  std::size_t frame_bytes_ = 0;
  std::function<void(const std::vector<std::uint8_t>&)> observer_;
  bool closed_ = false;
  bool hung_up_ = false;
};

// Reply of a programming command: 80 status code.
std::vector<std::uint8_t> CommandReplyBytes(std::uint8_t status,
                                            std::uint8_t code);

}  // namespace tavlin
