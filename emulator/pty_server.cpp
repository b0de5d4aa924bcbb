/*
 * Opens a pseudo-terminal pair, keeps both of its descriptors for the server's whole life and
 * hands the master side to the shared byte pump. Open does the POSIX steps in the order they need:
 * posix_openpt, grantpt and unlockpt, ptsname_r, then opening the slave. A failed step closes
 * whatever is already open and reports that step with the errno text. Serve returns when the pump
 * stops, and after a unit hang-up it closes both sides.
 */
#include "emulator/pty_server.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "emulator/fd_pump.h"

namespace tavlin {
namespace {

// Raw mode with XON/XOFF handling cleared, so those byte values pass through unchanged; CLOCAL
// keeps modem lines from gating the port.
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
  // Only the master is non-blocking, so a read by the pump returns at once when no byte waits.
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
  if (master_ < 0) return;
  PumpUnitBytes(master_, PumpPeer::kPtyMaster, unit, clock, stop);
  if (unit.HungUp()) CloseAll();
}

}  // namespace tavlin
