/*
 * Emulated bridge: every SimBridge made by one factory shares one Line holding the in-process
 * BootloaderUnit, guarded by the Line's mutex. Opening checks the description, presence and busy
 * state, then puts the unit back into its bootloader. Writes hand frames to the unit stamped with
 * the clock time, and reads take bytes as the unit makes them ready. The factory's counters and
 * present flag let tests watch and steer opens and closes.
 */
#include "link/sim_bridge.h"

#include <algorithm>

#include "link/link_texts.h"

namespace tavlin {
namespace {

class SimBridge final : public Bridge {
 public:
  SimBridge(std::shared_ptr<SimBridgeFactory::Line> line, Clock& clock)
      : line_(std::move(line)), clock_(clock) {}
  ~SimBridge() override { Close(); }

  BridgeOpenResult OpenByDescription(const std::string& description) override {
    std::lock_guard lock(line_->mutex);
    BridgeOpenResult result;
    // A repeated open of the same bridge succeeds without resetting the unit or counting another
    // open.
    if (open_) {
      result.status = BridgeOpenStatus::kOk;
      return result;
    }
    // An unknown description, an unplugged unit and a hung-up unit all read as not found.
    if (description != kBridgeDescription || !line_->present ||
        line_->unit.HungUp()) {
      result.status = BridgeOpenStatus::kNotFound;
      result.detail = texts::kBridgeNotFound;
      return result;
    }
    // Another bridge of this factory holds the line, so this one is refused as busy.
    if (line_->open) {
      result.status = BridgeOpenStatus::kAccessDenied;
      result.detail = texts::kBridgeBusy;
      return result;
    }
    // Opening the bridge resets the unit into its bootloader.
    line_->unit.Reenter();
    line_->unit.DropPending();
    line_->open = true;
    ++line_->opens;
    open_ = true;
    result.status = BridgeOpenStatus::kOk;
    return result;
  }

  void ResetDevice() override {}
  void Purge() override {
    std::lock_guard lock(line_->mutex);
    if (open_) line_->unit.DropPending();
  }
  void SetLatencyTimer(std::uint8_t ms) override { latency_ = ms; }
  std::uint8_t GetLatencyTimer() override { return latency_; }
  void SetTimeouts(std::uint32_t read_ms, std::uint32_t) override {
    read_timeout_ms_ = read_ms;
  }

  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    std::lock_guard lock(line_->mutex);
    // A closed or hung-up line takes nothing, so the write reports 0 bytes sent.
    if (!open_ || line_->unit.HungUp()) return 0;
    line_->unit.Receive(data, count, clock_.NowMs());
    return count;
  }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    if (!open_) return 0;
    // Example: a read time-out of 1000 at clock 5000 gives deadline 6000.
    const std::uint64_t deadline = clock_.NowMs() + read_timeout_ms_;
    std::size_t got = 0;
    while (true) {
      std::uint64_t now = clock_.NowMs();
      std::uint64_t next;
      {
        std::lock_guard lock(line_->mutex);
        got += line_->unit.Take(buffer + got, count - got, now);
        next = line_->unit.NextReadyAt();
        // A line that went away fails at once, like an unplugged bridge.
        if (line_->unit.HungUp()) return got;
      }
      if (got == count || now >= deadline) return got;
      const std::uint64_t wake = std::min(next, deadline);
      // Sleeps until the unit's next reply or the deadline, whichever is earlier, and at least 1
      // ms. Example: now 5000, next 5030, deadline 6000 sleeps 30.
      clock_.SleepMs(static_cast<std::uint32_t>(wake > now ? wake - now : 1));
    }
  }

  std::size_t BytesWaiting() override {
    std::lock_guard lock(line_->mutex);
    if (!open_) return 0;
    return line_->unit.Available(clock_.NowMs());
  }

  void Close() override {
    std::lock_guard lock(line_->mutex);
    if (!open_) return;
    open_ = false;
    line_->open = false;
    ++line_->closes;
  }

  bool IsOpen() const override { return open_; }

 private:
  std::shared_ptr<SimBridgeFactory::Line> line_;
  Clock& clock_;
  bool open_ = false;
  // Only stored so GetLatencyTimer returns what was set; it has no effect on read timing.
  std::uint8_t latency_ = 16;
  // In force until SetTimeouts is called; the write time-out is ignored.
  std::uint32_t read_timeout_ms_ = 1000;
};

}  // namespace

SimBridgeFactory::SimBridgeFactory(UnitKind kind, Clock& clock,
                                   std::string spec)
    : line_(std::make_shared<Line>(kind)),
      clock_(clock),
      spec_(spec.empty() ? "sim:" + std::to_string(kind) : std::move(spec)) {}

std::unique_ptr<Bridge> SimBridgeFactory::Create() {
  return std::make_unique<SimBridge>(line_, clock_);
}

std::string SimBridgeFactory::Spec() const { return spec_; }

// Read under the mutex because a bridge may be changing the counters on a worker thread.
int SimBridgeFactory::opens() const {
  std::lock_guard lock(line_->mutex);
  return line_->opens;
}
int SimBridgeFactory::closes() const {
  std::lock_guard lock(line_->mutex);
  return line_->closes;
}
bool SimBridgeFactory::AnyOpen() const {
  std::lock_guard lock(line_->mutex);
  return line_->open;
}
void SimBridgeFactory::SetPresent(bool present) {
  std::lock_guard lock(line_->mutex);
  line_->present = present;
}

}  // namespace tavlin
