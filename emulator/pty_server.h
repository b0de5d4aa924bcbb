// Serves an emulated unit on a pseudo-terminal: the host opens the slave
// side (tty:PATH) as it would the unit's serial device.
//
// The server keeps its own descriptor of the slave side open for its whole
// life, so the pty does not report a hang-up (EIO on the master) between
// two opens by the host, and sets the slave side raw, so no byte value is
// changed or eaten before the host's own open sets raw mode too. When the
// unit hangs up (hang-up fault) the server closes both sides: the host's
// reads then fail as on an unplugged device, and Serve returns.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "emulator/unit_endpoint.h"
#include "link/clock.h"

namespace tavlin {

class PtyServer {
 public:
  // A fresh pty, or nullptr with a Russian `error`.
  static std::unique_ptr<PtyServer> Open(std::string* error);
  ~PtyServer();
  PtyServer(const PtyServer&) = delete;
  PtyServer& operator=(const PtyServer&) = delete;

  // The path the host opens, e.g. /dev/pts/7.
  const std::string& slave_path() const { return slave_path_; }

  // Passes bytes between the pty and `unit` on `clock` until `stop` is set
  // or the unit hangs up.
  void Serve(UnitEndpoint& unit, Clock& clock, const std::atomic<bool>& stop);

 private:
  PtyServer(int master, int slave, std::string path)
      : master_(master), slave_(slave), slave_path_(std::move(path)) {}
  void CloseAll();

  int master_ = -1;
  int slave_ = -1;
  std::string slave_path_;
};

}  // namespace tavlin
