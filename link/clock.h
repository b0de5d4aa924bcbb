// Time source for every pause, poll and time-out of the tool.
#pragma once

#include <atomic>
#include <cstdint>

namespace tavlin {

class Clock {
 public:
  virtual ~Clock() = default;
  // Pauses the calling thread for `ms` milliseconds.
  virtual void SleepMs(std::uint32_t ms) = 0;
  // Monotonic time in milliseconds from an arbitrary origin.
  virtual std::uint64_t NowMs() const = 0;
};

// The real clock: sleeps and reads the steady clock.
class SystemClock final : public Clock {
 public:
  void SleepMs(std::uint32_t ms) override;
  std::uint64_t NowMs() const override;
};

// The process-wide real clock.
Clock& RealClock();

// A clock for tests and the in-process emulated unit: sleeping advances the
// time at once. Thread-safe, so a worker and the window may share it.
class VirtualClock final : public Clock {
 public:
  void SleepMs(std::uint32_t ms) override { now_ms_ += ms; }
  std::uint64_t NowMs() const override { return now_ms_.load(); }
  // Moves time forward without a sleeper (a read that waited its time-out).
  void Advance(std::uint64_t ms) { now_ms_ += ms; }

 private:
  std::atomic<std::uint64_t> now_ms_{0};
};

}  // namespace tavlin
