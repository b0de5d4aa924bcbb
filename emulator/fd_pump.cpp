/*
 * Moves bytes between a unit and a descriptor in one loop. Replies the unit has ready are taken
 * into a local buffer, poll waits for input or writability, input goes to Receive stamped with the
 * current time, and the buffer is written out as the descriptor accepts it. The poll timeout
 * shrinks to when the next reply is due, so delayed replies leave on time.
 */
#include "emulator/fd_pump.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <vector>

namespace tavlin {
namespace {

// The longest poll: how soon a set `stop` is noticed.
constexpr int kPollSliceMs = 20;

}  // namespace

PumpEnd PumpUnitBytes(int fd, PumpPeer peer, UnitEndpoint& unit, Clock& clock,
                      const std::atomic<bool>& stop) {
  std::vector<std::uint8_t> in(4096);
  std::vector<std::uint8_t> out;  // reply bytes not yet taken by the host
  std::size_t out_at = 0;
  while (!stop.load()) {
    const std::uint64_t now = clock.NowMs();
    // New replies are taken only after the previous batch is fully written, so a partial write
    // keeps byte order.
    if (out_at == out.size()) {
      out.clear();
      out_at = 0;
      const std::size_t n = unit.Available(now);
      if (n > 0) {
        out.resize(n);
        out.resize(unit.Take(out.data(), n, now));
      }
    }
    // With nothing to send, wake when the unit's next reply is due.
    int wait = kPollSliceMs;
    const std::uint64_t next = unit.NextReadyAt();
    // Only when nothing waits to be sent; otherwise POLLOUT wakes the loop. Next due in 7 ms gives
    // wait 7, overdue gives 0, and 50 ms away is capped at 20.
    if (out_at == out.size() && next != UnitEndpoint::kNever) {
      wait = next <= now ? 0
                         : static_cast<int>(std::min<std::uint64_t>(
                               next - now, kPollSliceMs));
    }
    pollfd p{fd,
             static_cast<short>(POLLIN | (out_at < out.size() ? POLLOUT : 0)),
             0};
    const int r = ::poll(&p, 1, wait);
    if (r < 0 && errno != EINTR) return PumpEnd::kFailed;
    if (r > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(fd, in.data(), in.size());
      // A read of 0 ends the pump only for a socket; on a pty master it is ignored.
      if (n == 0 && peer == PumpPeer::kSocket) return PumpEnd::kPeerClosed;
      if (n > 0) {
        unit.Receive(in.data(), static_cast<std::size_t>(n), clock.NowMs());
      }
    }
    if (peer == PumpPeer::kSocket && r > 0 &&
        (p.revents & (POLLERR | POLLHUP))) {
      return PumpEnd::kPeerClosed;
    }
    if (r > 0 && (p.revents & POLLOUT) && out_at < out.size()) {
      const ssize_t n =
          peer == PumpPeer::kSocket
              ? ::send(fd, out.data() + out_at, out.size() - out_at,
                       MSG_NOSIGNAL)
              : ::write(fd, out.data() + out_at, out.size() - out_at);
      if (n > 0) out_at += static_cast<std::size_t>(n);
    }
    // Checked at the end of each pass, after that pass's input and output.
    if (unit.HungUp()) return PumpEnd::kUnitHungUp;
  }
  return PumpEnd::kStopped;
}

}  // namespace tavlin
