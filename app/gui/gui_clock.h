// The window's clock: the pauses the search and the finishing steps take on
// the window's thread keep the window painted and movable. While such a
// pause runs, window-system events (paint, expose, move, resize) and posted
// events go on; user input (clicks, keys) waits until the pause has ended,
// so what the operator does meanwhile is handled after it, as before. A
// worker thread's sleep is a plain sleep of the inner clock.
#pragma once

#include <cstdint>

#include "link/clock.h"

namespace tavlin {

class GuiClock final : public Clock {
 public:
  explicit GuiClock(Clock& inner) : inner_(inner) {}

  void SleepMs(std::uint32_t ms) override;
  std::uint64_t NowMs() const override { return inner_.NowMs(); }

  // True while a pause of any GuiClock runs on the window's thread. Handlers
  // that must not run inside a pause (the search tick, closing) look here.
  static bool Pausing();

 private:
  Clock& inner_;
};

}  // namespace tavlin
