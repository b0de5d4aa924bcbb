// The unit's running program on its virtual serial port (settings link).
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "emulator/faults.h"
#include "emulator/unit_endpoint.h"
#include "settings/ident_records.h"
#include "settings/unit_clock.h"

namespace tavlin {

struct RunningUnitOptions {
  std::string faults_file;  // fault list, empty for none
  std::string log_file;     // frames received, empty for none
};

// The running program: answers connect (0x04), disconnect (0x08), the clock
// (0x12 read, 0x38 set), the unit record (0x14) and the crane record (0x16
// read, 0x30 write) and the unit number (0x3A) with frames whose bytes sum
// to 0xFF. Its calendar clock ticks in BCD with the time given to it.
//
// Faults (emulator/faults.h) on this link: refuse answers a frame of the
// command's reply length whose bytes sum to zero, which the host cannot
// tell from silence, and does not carry the command out; silence, short,
// garble, delay and hang-up as on the bootloader side.
class RunningUnit final : public UnitEndpoint {
 public:
  RunningUnit();

  // UnitEndpoint.
  void Receive(const std::uint8_t* data, std::size_t count,
               std::uint64_t now_ms) override;
  std::size_t Available(std::uint64_t now_ms) const override;
  std::size_t Take(std::uint8_t* out, std::size_t max,
                   std::uint64_t now_ms) override;
  std::uint64_t NextReadyAt() const override;
  bool HungUp() const override { return hung_up_; }
  void DropPending() override;

  // The records as the unit holds them. Setters refuse (false) texts that do
  // not fit their fields.
  UnitIdentRecord unit_ident() const;
  bool SetUnitIdent(const UnitIdentRecord& record);
  CraneIdentRecord crane_ident() const;
  bool SetCraneIdent(const CraneIdentRecord& record);
  // The raw 104 bytes of the crane record.
  const std::array<std::uint8_t, kCraneIdentSize>& crane_bytes() const {
    return crane_;
  }
  void SetCraneBytes(const std::array<std::uint8_t, kCraneIdentSize>& bytes) {
    crane_ = bytes;
  }

  // The clock as it reads at `now_ms`; setting it makes it tick from there.
  // The sample clock (14:05:09 28.02.11) starts with the first frame.
  UnitClockRecord ClockAt(std::uint64_t now_ms) const;
  void SetClock(const UnitClockRecord& record, std::uint64_t now_ms);

  // Every whole frame received, in order (bad check bytes included): the
  // latest kMaxFramesKept, as the bootloader keeps them, so a flooded
  // tavlin-sim does not grow without end.
  const std::deque<std::vector<std::uint8_t>>& frames() const {
    return frames_;
  }
  static constexpr std::size_t kMaxFramesKept = 4096;
  // How many frames with command byte `cmd` were received.
  int FramesWith(std::uint8_t cmd) const;
  bool connected() const { return connected_; }

  FaultSet& faults() { return faults_; }
  // Time from a request to its reply, in milliseconds.
  void set_latency_ms(std::uint32_t ms) { latency_ms_ = ms; }
  // Frames received are also written to `log` as hex lines.
  void set_log(std::unique_ptr<std::ofstream> log) { log_ = std::move(log); }

 private:
  struct Pending {
    std::uint64_t ready_at;
    std::vector<std::uint8_t> bytes;
  };
  void Handle(const std::vector<std::uint8_t>& frame, std::uint64_t now_ms);
  void Reply(std::vector<std::uint8_t> bytes, std::uint64_t ready_at);

  std::array<std::uint8_t, kUnitIdentReplyLength> unit_reply_{};
  std::array<std::uint8_t, kCraneIdentSize> crane_{};
  // The clock: decimal fields at `clock_set_ms_`.
  UnitClockRecord clock_base_;
  std::uint64_t clock_set_ms_ = 0;
  bool clock_anchored_ = false;
  std::vector<std::uint8_t> rx_;
  std::deque<Pending> pending_;
  std::deque<std::vector<std::uint8_t>> frames_;
  FaultSet faults_;
  std::uint32_t latency_ms_ = 2;
  bool connected_ = false;
  bool hung_up_ = false;
  std::unique_ptr<std::ofstream> log_;
};

// A running unit with sample identification records and a ticking clock;
// nullptr with `error` set when the options cannot be used.
std::unique_ptr<UnitEndpoint> MakeRunningUnit(const RunningUnitOptions& options,
                                              std::string* error);

}  // namespace tavlin
