/*
 * Serial port that talks to an in-process UnitEndpoint instead of hardware. Open succeeds only
 * while the unit has not hung up, and once Close clears open_ every other call returns a neutral
 * value. Writes hand bytes to the unit stamped with the clock's time. Reads poll the unit and
 * sleep on the clock until its next byte is ready or the read time-out stored by SetTimeouts runs
 * out.
 */
#include "settings/endpoint_serial_port.h"

#include <algorithm>

namespace tavlin {
namespace {

class EndpointSerialPort final : public SerialPort {
 public:
  EndpointSerialPort(UnitEndpoint& unit, Clock& clock)
      : unit_(unit), clock_(clock) {}

  bool Open(const std::string&) override {
    open_ = !unit_.HungUp();
    return open_;
  }
  bool SetLine(const SerialLine&) override { return open_; }
  bool SetTimeouts(const SerialTimeouts& timeouts) override {
    timeouts_ = timeouts;
    return open_;
  }
  // Only the input count is filled, because writes reach the unit at once and nothing waits on
  // output.
  QueueCounts ClearErrors() override {
    QueueCounts counts;
    if (open_) counts.input = unit_.Available(clock_.NowMs());
    return counts;
  }
  void Purge() override {
    if (open_) unit_.DropPending();
  }
  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    if (!open_ || unit_.HungUp()) return 0;
    unit_.Receive(data, count, clock_.NowMs());
    return count;
  }
  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    if (!open_) return 0;
    // Example: with a constant of 100 ms and a multiplier of 2 ms, a 20-byte read gives up 140 ms
    // after it starts.
    const std::uint64_t deadline =
        clock_.NowMs() + timeouts_.read_total_constant_ms +
        std::uint64_t{timeouts_.read_total_multiplier_ms} * count;
    std::size_t got = 0;
    while (got < count && !unit_.HungUp()) {
      got += unit_.Take(buffer + got, count - got, clock_.NowMs());
      if (got == count) break;
      const std::uint64_t now = clock_.NowMs();
      if (now >= deadline) break;
      // Wait for the next byte the unit has in hand, or for the time-out.
      const std::uint64_t next = unit_.NextReadyAt();
      // Sleeping at least 1 ms makes each pass advance the clock, so the loop cannot spin; with no
      // byte pending it sleeps straight to the deadline.
      const std::uint64_t until = next == UnitEndpoint::kNever
                                      ? deadline
                                      : std::clamp(next, now + 1, deadline);
      clock_.SleepMs(static_cast<std::uint32_t>(until - now));
    }
    // Fewer than count bytes means the deadline passed or the unit hung up.
    return got;
  }
  // Only the port closes; the unit keeps its state for the next Open.
  void Close() override { open_ = false; }
  bool IsOpen() const override { return open_; }

 private:
  UnitEndpoint& unit_;
  Clock& clock_;
  SerialTimeouts timeouts_;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<SerialPort> MakeEndpointSerialPort(UnitEndpoint& unit,
                                                   Clock& clock) {
  return std::make_unique<EndpointSerialPort>(unit, clock);
}

}  // namespace tavlin
