// Full uploads into the emulated unit of the sim backend.
#include <gtest/gtest.h>

#include "link/sim_bridge.h"
#include "program/twriteprg_149.h"
#include "program/twriteprg_2419.h"
#include "tests/support/worker_rig.h"

namespace tavlin {
namespace {

// Runs one complete upload job of the given worker type against the sim bridge, with program and
// settings both selected, every wait on a virtual clock and the synchronizer running calls in
// place. It then compares the emulated unit's memory with the image and checks that no bridge is
// left open.
template <class Thread>
void UploadInto(const KindLayout& layout) {
  testing::FakeWindow window;
  VirtualClock clock;
  InPlaceSynchronizer sync;
  SimBridgeFactory sim(layout.kind, clock);
  JobEnvironment env;
  env.sync = &sync;
  env.bridges = &sim;
  env.clock = &clock;
  window.image = testing::MakeImage(layout, true, true);
  window.current_kind = layout.kind;
  window.program_selected = true;
  window.settings_selected = true;
  window.upload_down = true;
  Thread thread(window, env);
  thread.Execute();

  EXPECT_EQ(window.cmd, "Файл открыт") << layout.name;
  const std::vector<std::uint8_t> area = sim.unit().ProgramArea();
  ASSERT_EQ(area.size(), layout.program_size);
  // The program area sits in the image right after its first 8 bytes.
  EXPECT_TRUE(std::equal(area.begin(), area.end(), window.image.data() + 8))
      << layout.name;
  // F149 settings bytes 10..1945 are sent; F2419 sends all 2048.
  const std::size_t first = layout.kind == kKindF149 ? 10 : 0;
  // The end bounds are exclusive, so F149 compares settings bytes 10..1945.
  const std::size_t end = layout.kind == kKindF149 ? 1946 : 2048;
  EXPECT_TRUE(std::equal(sim.unit().settings().begin() + first,
                         sim.unit().settings().begin() + end,
                         window.image.data() + layout.SettingsOffset() + first))
      << layout.name;
  EXPECT_FALSE(sim.AnyOpen()) << layout.name;
}

TEST(SimUpload, BothVariantsLandInTheUnitsMemory) {
  UploadInto<TWritePRG_149>(kF149Layout);
  UploadInto<TWritePRG_2419>(kF2419Layout);
}

}  // namespace
}  // namespace tavlin
