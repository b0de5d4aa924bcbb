// The unit's side of a byte link (USB bridge in bootloader mode, or the
// virtual serial port of the running program), driven by time so that the
// same unit serves the in-process backends on a virtual clock and the
// pseudo-terminal of tavlin-sim on the real one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

namespace tavlin {

class UnitEndpoint {
 public:
  static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

  virtual ~UnitEndpoint() = default;
  // Bytes from the host that reached the unit at `now_ms`.
  virtual void Receive(const std::uint8_t* data, std::size_t count,
                       std::uint64_t now_ms) = 0;
  // Bytes the host may read at `now_ms` (a delay fault holds them back).
  virtual std::size_t Available(std::uint64_t now_ms) const = 0;
  // Takes up to `max` available bytes; returns how many.
  virtual std::size_t Take(std::uint8_t* out, std::size_t max,
                           std::uint64_t now_ms) = 0;
  // Earliest time at which bytes not yet available become available, or
  // kNever when nothing is pending.
  virtual std::uint64_t NextReadyAt() const = 0;
  // The line went away (hang-up fault): the host's reads and writes fail.
  virtual bool HungUp() const = 0;
  // Host side purged its queues: pending replies are dropped.
  virtual void DropPending() = 0;
};

}  // namespace tavlin
