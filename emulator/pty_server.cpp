#include "emulator/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tavlin {
namespace {

// Longest wait of one poll, milliseconds: bounds how late a stop request or
// a delayed reply is noticed.
constexpr int kPollSliceMs = 20;

bool MakeRaw(int fd) {
  termios tio{};
  if (tcgetattr(fd, &tio) != 0) return false;
  cfmakeraw(&tio);
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cflag |= CLOCAL | CREAD;
  return tcsetattr(fd, TCSANOW, &tio) == 0;
}

}  // namespace

std::unique_ptr<PtyServer> PtyServer::Open(std::string* error) {
  auto fail = [error](const char* what) -> std::unique_ptr<PtyServer> {
    if (error) {
      *error = std::string("Не удалось создать псевдотерминал: ") + what +
               " (" + std::strerror(errno) + ")";
    }
    return nullptr;
  };
  const int master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) return fail("posix_openpt");
  if (grantpt(master) != 0 || unlockpt(master) != 0) {
    ::close(master);
    return fail("grantpt/unlockpt");
  }
  char name[128] = {};
  if (ptsname_r(master, name, sizeof name) != 0) {
    ::close(master);
    return fail("ptsname");
  }
  const int slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave < 0 || !MakeRaw(slave)) {
    if (slave >= 0) ::close(slave);
    ::close(master);
    return fail(name);
  }
  fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
  return std::unique_ptr<PtyServer>(new PtyServer(master, slave, name));
}

PtyServer::~PtyServer() { CloseAll(); }

void PtyServer::CloseAll() {
  if (master_ >= 0) ::close(master_);
  if (slave_ >= 0) ::close(slave_);
  master_ = slave_ = -1;
}

void PtyServer::Serve(UnitEndpoint& unit, Clock& clock,
                      const std::atomic<bool>& stop) {
  std::vector<std::uint8_t> in(4096);
  std::vector<std::uint8_t> out;  // reply bytes not yet taken by the pty
  std::size_t out_at = 0;
  while (!stop.load() && master_ >= 0) {
    std::uint64_t now = clock.NowMs();
    if (out_at == out.size()) {
      out.clear();
      out_at = 0;
      const std::size_t n = unit.Available(now);
      if (n > 0) {
        out.resize(n);
        out.resize(unit.Take(out.data(), n, now));
      }
    }
    int wait = kPollSliceMs;
    const std::uint64_t next = unit.NextReadyAt();
    if (out_at < out.size()) {
      wait = kPollSliceMs;
    } else if (next != UnitEndpoint::kNever) {
      wait = next <= now ? 0
                         : static_cast<int>(std::min<std::uint64_t>(
                               next - now, kPollSliceMs));
    }
    pollfd p{master_,
             static_cast<short>(POLLIN | (out_at < out.size() ? POLLOUT : 0)),
             0};
    const int r = ::poll(&p, 1, wait);
    if (r < 0 && errno != EINTR) break;
    if (r > 0 && (p.revents & POLLIN)) {
      const ssize_t n = ::read(master_, in.data(), in.size());
      if (n > 0) {
        unit.Receive(in.data(), static_cast<std::size_t>(n), clock.NowMs());
      }
    }
    if (r > 0 && (p.revents & POLLOUT) && out_at < out.size()) {
      const ssize_t n =
          ::write(master_, out.data() + out_at, out.size() - out_at);
      if (n > 0) out_at += static_cast<std::size_t>(n);
    }
    if (unit.HungUp()) break;
  }
  if (unit.HungUp()) CloseAll();
}

}  // namespace tavlin
