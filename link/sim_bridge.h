// The `sim:` backend: the emulated unit's bootloader in this process, on the
// injected clock. Every bridge made by one factory talks to the same unit,
// as every open of the real bridge reaches the same unit. Like the real
// bridge, only one of them can be open at a time.
//
// A read that has not got its bytes sleeps the clock until the unit's next
// reply is ready or the read time-out has passed, so on a virtual clock a
// silent unit costs virtual time only.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "emulator/bootloader_unit.h"
#include "link/bridge.h"
#include "link/clock.h"

namespace tavlin {

class SimBridgeFactory final : public BridgeFactory {
 public:
  SimBridgeFactory(UnitKind kind, Clock& clock, std::string spec = "");

  std::unique_ptr<Bridge> Create() override;
  std::string Spec() const override;

  // The emulated unit. Tests reach it between dialogues (memory, faults,
  // frames received); while a bridge works on another thread, hold lock().
  BootloaderUnit& unit() { return line_->unit; }
  std::mutex& lock() { return line_->mutex; }

  // Successful opens and closes of this factory's bridges.
  int opens() const;
  int closes() const;
  bool AnyOpen() const;
  // An unplugged unit is not found by an open.
  void SetPresent(bool present);

  struct Line {
    explicit Line(UnitKind kind) : unit(kind) {}
    mutable std::mutex mutex;
    BootloaderUnit unit;
    int opens = 0;
    int closes = 0;
    bool open = false;
    bool present = true;
  };

 private:
  std::shared_ptr<Line> line_;
  Clock& clock_;
  std::string spec_;
};

}  // namespace tavlin
