/*
 * Opens a listening TCP socket on the loopback address and hands each accepted connection, one at
 * a time, to PumpUnitBytes together with the same unit. Listen must succeed before Serve is
 * called. Serve waits in short polls so that the stop flag and the unit's hang-up are checked
 * between waits, and it returns as soon as either is seen.
 */
#include "emulator/tcp_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "emulator/fd_pump.h"

namespace tavlin {
namespace {

// Longest wait for a connection, milliseconds: bounds how late a stop
// request is noticed.
constexpr int kPollSliceMs = 20;

}  // namespace

std::unique_ptr<TcpServer> TcpServer::Listen(std::uint16_t port,
                                             std::string* error) {
  // The message is built before close, so errno still holds the code of the call that failed;
  // closing here means no failure path leaks the socket.
  auto fail = [error](int fd, const char* what) -> std::unique_ptr<TcpServer> {
    if (error) {
      *error = std::string("Не удалось открыть порт TCP: ") + what + " (" +
               std::strerror(errno) + ")";
    }
    if (fd >= 0) ::close(fd);
    return nullptr;
  };
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail(fd, "socket");
  const int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return fail(fd, "bind");
  }
  // A backlog of one fits a server that handles a single connection at a time.
  if (::listen(fd, 1) != 0) return fail(fd, "listen");
  socklen_t length = sizeof address;
  // With port 0 the kernel chooses the port at bind; reading it back lets port() report the real
  // one.
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return fail(fd, "getsockname");
  }
  return std::unique_ptr<TcpServer>(new TcpServer(fd, ntohs(address.sin_port)));
}

TcpServer::~TcpServer() {
  if (listener_ >= 0) ::close(listener_);
}

void TcpServer::Serve(UnitEndpoint& unit, Clock& clock,
                      const std::atomic<bool>& stop) {
  while (!stop.load() && !unit.HungUp()) {
    pollfd p{listener_, POLLIN, 0};
    // The 20 ms timeout makes the loop recheck stop and HungUp at least that often while no client
    // connects.
    const int r = ::poll(&p, 1, kPollSliceMs);
    // EINTR counts as a timeout; any other poll error ends Serve.
    if (r < 0 && errno != EINTR) break;
    if (r <= 0) continue;
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Nagle is turned off so each small reply goes out at once; neither this setting nor the
    // non-blocking flag is checked.
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const bool alive = ServeConnection(fd, unit, clock, stop);
    ::close(fd);
    // After the unit hangs up, no further connection is accepted.
    if (!alive) break;
  }
}

bool TcpServer::ServeConnection(int fd, UnitEndpoint& unit, Clock& clock,
                                const std::atomic<bool>& stop) {
  // Every other PumpEnd counts as a connection that ended with the unit still alive.
  return PumpUnitBytes(fd, PumpPeer::kSocket, unit, clock, stop) !=
         PumpEnd::kUnitHungUp;
}

}  // namespace tavlin
