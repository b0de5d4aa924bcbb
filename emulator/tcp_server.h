// Serves an emulated unit on a local TCP port: the test stand-in of the
// bridge vendor's driver library (a Windows program under Wine) connects to
// it as the tool would open the bridge. Listens on 127.0.0.1 only; one
// connection at a time, each a new open of the bridge. The unit lives on
// across connections, as the real unit does across opens.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "emulator/unit_endpoint.h"
#include "link/clock.h"

namespace tavlin {

class TcpServer {
 public:
  // Listens on 127.0.0.1:`port` (0: a free port), or nullptr with a Russian
  // `error`.
  static std::unique_ptr<TcpServer> Listen(std::uint16_t port,
                                           std::string* error);
  ~TcpServer();
  TcpServer(const TcpServer&) = delete;
  TcpServer& operator=(const TcpServer&) = delete;

  // The port actually listened on.
  std::uint16_t port() const { return port_; }

  // Accepts connections one after another and passes bytes between each
  // and `unit` on `clock`, until `stop` is set or the unit hangs up.
  void Serve(UnitEndpoint& unit, Clock& clock, const std::atomic<bool>& stop);

 private:
  TcpServer(int listener, std::uint16_t port)
      : listener_(listener), port_(port) {}
  // One connection; false when the unit hung up.
  bool ServeConnection(int fd, UnitEndpoint& unit, Clock& clock,
                       const std::atomic<bool>& stop);

  int listener_ = -1;
  std::uint16_t port_ = 0;
};

}  // namespace tavlin
