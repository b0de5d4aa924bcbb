// The bootloader link end to end: the built tavlin-sim on a real
// pseudo-terminal, the tty backend, the dialogue functions, the real clock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"
#include "link/bootloader.h"
#include "link/tty_bridge.h"
#include "tests/support/sim_child.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;

using testing_support::SimChild;

class LinkE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps the directories of test runs going at once apart; TearDown
    // deletes the whole tree.
    dir_ = fs::temp_directory_path() /
           ("tavlin_link_e2e_" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A program + settings file of the F2419 unit whose program area holds
  // every byte value, the line-discipline bytes included, many times over.
  std::string WriteF2419File(std::vector<std::uint8_t>& program) {
    // The vector is resized to the full program size and every byte is overwritten, so the
    // caller's contents do not matter and it gets back exactly what was written, to compare with
    // the read.
    program.resize(kF2419ProgramSize);
    for (std::size_t i = 0; i < program.size(); ++i) {
      // Adding i / 256 shifts the byte cycle by one every 256 bytes, so i = 255 gives 255, i = 256
      // gives 1 and i = 257 gives 2.
      program[i] = static_cast<std::uint8_t>(i + i / 256);
    }
    // Eight header bytes come before the program, with the kind first and kSettingsMark last; the
    // values between them are used as they stand.
    std::vector<std::uint8_t> file{kKindF2419, 0,    0xFF, 0xFF,
                                   0,          0xD7, 0,    kSettingsMark};
    file.insert(file.end(), program.begin(), program.end());
    // Every settings byte is 0x0D, a carriage return, which a line that is not in raw mode would
    // alter; the first of them is checked after the settings read.
    file.insert(file.end(), kSettingsAreaSize, 0x0D);
    const std::string path = (dir_ / "unit.zarvel").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    return path;
  }

  std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = (dir_ / name).string();
    std::ofstream(path) << text;
    return path;
  }

  fs::path dir_;
};

TEST_F(LinkE2eTest, WholeF2419ProgramCrossesThePtyUnchanged) {
  std::vector<std::uint8_t> program;
  const std::string file = WriteF2419File(program);
  SimChild sim({"--variant", "f2419", "--load", file});
  ASSERT_FALSE(sim.path().empty()) << "tavlin-sim gave no pty path";

  TtyBridgeFactory factory(sim.path(), RealClock());
  auto bridge = factory.Create();
  // The session must be open before any read, and it reports the kind the simulator announced,
  // which CheckKind compares with the F2419 kind.
  SessionResult session = OpenBootloaderSession(*bridge, RealClock());
  ASSERT_TRUE(session.ok()) << static_cast<int>(session.failure);
  EXPECT_EQ(CheckKind(session.kind, kKindF2419), SessionFailure::kNone);

  bridge->SetTimeouts(12000, 5000);
  FirmwareImage image;
  int pieces = 0;
  // The callback runs once per piece read, and the whole program must arrive in exactly 100 of
  // them.
  ASSERT_EQ(ReadF2419Program(*bridge, image, [&](int) { ++pieces; }),
            ReadStatus::kOk);
  EXPECT_EQ(pieces, 100);
  std::size_t differing = 0;
  for (std::size_t i = 0; i < program.size(); ++i) {
    // The image keeps the header in front, so program byte i sits at kHeaderSize + i.
    if (image[kHeaderSize + i] != program[i]) ++differing;
  }
  EXPECT_EQ(differing, 0u);

  EXPECT_EQ(ReadF2419Settings(*bridge, image), ReadStatus::kOk);
  EXPECT_EQ(image[kHeaderSize + kF2419ProgramSize], 0x0D);
  CloseBootloaderSession(*bridge);
  EXPECT_EQ(sim.Stop(), 0);
}

TEST_F(LinkE2eTest, HangUpEndsTheHostsReadAtOnceAndTheSimulator) {
  // The fault hangs up the line when the simulator receives command 0x32, the command the settings
  // block read sends.
  const std::string faults = WriteText("faults.txt", "hangup cmd=0x32\n");
  SimChild sim({"--variant", "f149", "--faults", faults});
  ASSERT_FALSE(sim.path().empty());

  TtyBridgeFactory factory(sim.path(), RealClock());
  auto bridge = factory.Create();
  ASSERT_TRUE(OpenBootloaderSession(*bridge, RealClock()).ok());
  bridge->SetTimeouts(5000, 5000);
  std::vector<std::uint8_t> block(128, 0xAA);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(ReadF149SettingsBlock(*bridge, 0, block.data()),
            ReadStatus::kRefused);
  // A gone line does not cost the 5-second read time-out.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  // Closing the host side lets the simulator finish, and it must exit with status 0 within the
  // 3000 given to Wait.
  bridge->Close();
  EXPECT_EQ(sim.Wait(3000), 0);
}

TEST_F(LinkE2eTest, BadFaultListStopsTheSimulatorWithItsReason) {
  // A refuse line that names no command is rejected: the simulator never offers a pty path and
  // exits with status 2.
  const std::string faults = WriteText("faults.txt", "refuse\n");
  SimChild sim({"--faults", faults});
  EXPECT_TRUE(sim.path().empty());
  EXPECT_EQ(sim.Wait(3000), 2);
}

TEST_F(LinkE2eTest, NegativeReentryDelayIsRefused) {
  // Negative and non-numeric delays must each keep the simulator from starting, while 0 is
  // accepted and yields a path.
  for (const char* value : {"-1", "-5000", "abc"}) {
    SCOPED_TRACE(value);
    SimChild sim({"--reenter-after", value});
    EXPECT_TRUE(sim.path().empty());
    EXPECT_NE(sim.Wait(3000), 0);
  }
  SimChild sim({"--reenter-after", "0"});
  EXPECT_FALSE(sim.path().empty());
}

}  // namespace
}  // namespace tavlin
