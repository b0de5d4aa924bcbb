// Everything a worker thread test needs: the recording window, a virtual
// clock, steps run in place, and a scripted link with a model bootloader
// behind it.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "link/worker_thread.h"
#include "tests/support/fake_window.h"
#include "tests/support/scripted_bridge.h"

namespace tavlin::testing {

struct WorkerRig {
  explicit WorkerRig(UnitKind unit_kind) : unit(unit_kind) {
    link->clock = &clock;
    link->responder = unit.Responder();
    env.sync = &sync;
    env.bridges = &factory;
    env.clock = &clock;
  }

  template <class Thread>
  void Run() {
    Thread thread(window, env);
    thread.Execute();
  }

  FakeWindow window;
  VirtualClock clock;
  InPlaceSynchronizer sync;
  std::shared_ptr<ScriptedLink> link = std::make_shared<ScriptedLink>();
  ScriptedBridgeFactory factory{link};
  FakeBootloader unit;
  JobEnvironment env;
};

// A recognisable image of `layout`: header marks as given, program and
// settings areas filled with a pattern that differs from the model unit's.
inline FirmwareImage MakeImage(const KindLayout& layout, bool program,
                               bool settings) {
  FirmwareImage image;
  image[kHdrKind] = layout.kind;
  if (program) {
    image[kHdrExtraMark] = layout.extra_mark;
    image[kHdrMarkA] = layout.mark_a;
    image[kHdrMarkB] = layout.mark_b;
    for (std::size_t i = 0; i < layout.program_size; ++i)
      image[kHeaderSize + i] = static_cast<std::uint8_t>(i * 31 + i / 256 + 3);
  }
  if (settings) {
    image[kHdrSettingsMark] = kSettingsMark;
    for (std::size_t i = 0; i < kSettingsAreaSize; ++i)
      image[layout.SettingsOffset() + i] = static_cast<std::uint8_t>(0xC0 ^ i);
  }
  return image;
}

inline bool Contains(const std::vector<std::string>& list,
                     const std::string& text) {
  for (const std::string& s : list)
    if (s == text) return true;
  return false;
}

}  // namespace tavlin::testing
