// Full read-outs of the emulated unit of the sim backend.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "link/sim_bridge.h"
#include "link/treadprg_149.h"
#include "link/treadprg_2419.h"
#include "tests/support/worker_rig.h"

namespace tavlin {
namespace {

// Runs one read-out thread of the given variant against a sim unit loaded with a full image. Both
// program and settings are selected, and the save dialog answers with all.zarvel in a per-process
// temp folder. The saved file is then compared with the unit's memory.
template <class Thread>
void ReadOut(const KindLayout& layout) {
  const std::filesystem::path dir =
      std::filesystem::path(::testing::TempDir()) /
      ("treadprg_sim_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  testing::FakeWindow window;
  VirtualClock clock;
  InPlaceSynchronizer sync;
  SimBridgeFactory sim(layout.kind, clock);
  sim.unit().LoadImage(testing::MakeImage(layout, true, true));
  JobEnvironment env;
  env.sync = &sync;
  env.bridges = &sim;
  env.clock = &clock;
  window.program_selected = true;
  window.settings_selected = true;
  window.read_down = true;
  window.work_dir = dir.string();
  window.save_answer = (dir / "all.zarvel").string();
  // Execute runs on the test's own thread. The InPlaceSynchronizer runs window steps at once, and
  // the VirtualClock lets the link's time-outs pass without real waiting.
  Thread thread(window, env);
  thread.Execute();

  std::vector<std::uint8_t> file;
  {
    // Closed before the folder goes: Windows refuses to delete open files.
    std::ifstream in(dir / "all.zarvel", std::ios::binary);
    file.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove_all(dir);
  ASSERT_EQ(file.size(), layout.FullFileSize()) << layout.name;
  // The program area follows the 8-byte header, the settings start at SettingsOffset(), and byte 0
  // holds the unit kind.
  const std::vector<std::uint8_t> area = sim.unit().ProgramArea();
  EXPECT_TRUE(std::equal(area.begin(), area.end(), file.begin() + 8))
      << layout.name;
  EXPECT_TRUE(std::equal(sim.unit().settings().begin(),
                         sim.unit().settings().end(),
                         file.begin() + layout.SettingsOffset()))
      << layout.name;
  EXPECT_EQ(file[0], layout.kind);
  // The thread must have released the line by the time Execute returns.
  EXPECT_FALSE(sim.AnyOpen()) << layout.name;
}

TEST(SimReadout, BothVariantsGiveTheUnitsMemory) {
  ReadOut<TReadPRG_149>(kF149Layout);
  ReadOut<TReadPRG_2419>(kF2419Layout);
}

}  // namespace
}  // namespace tavlin
