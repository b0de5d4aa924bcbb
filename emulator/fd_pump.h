// Passing bytes between an emulated unit and a file descriptor the host
// side talks through: the master of a pseudo-terminal, or a connected
// socket. Both servers of tavlin-sim use the same pump, so the unit's
// timing (replies released when the unit has them ready) is the same on
// either.
#pragma once

#include <atomic>

#include "emulator/unit_endpoint.h"
#include "link/clock.h"

namespace tavlin {

enum class PumpPeer {
  kPtyMaster,  // written with write(); a silent slave side is no hang-up
  kSocket,     // written with send() without SIGPIPE; end of stream closes
};

enum class PumpEnd {
  kStopped,     // `stop` was set
  kUnitHungUp,  // the unit hung up (an injected fault)
  kPeerClosed,  // the socket's far end went away
  kFailed,      // poll() failed
};

// Pumps until one of the ends above. `fd` must be non-blocking for writes.
PumpEnd PumpUnitBytes(int fd, PumpPeer peer, UnitEndpoint& unit, Clock& clock,
                      const std::atomic<bool>& stop);

}  // namespace tavlin
