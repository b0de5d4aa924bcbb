// The pty serving loop with the real clock: what only the operating system
// and real time can show (held-back replies, hang-up, reopening).
#include "emulator/pty_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "emulator/bootloader_unit.h"
#include "link/tty_bridge.h"

namespace tavlin {
namespace {

using Steady = std::chrono::steady_clock;
// A handshake request: command 0x20 with its check byte. Its reply is four bytes long.
constexpr std::uint8_t kHandshake[] = {0x80, 0x20, 0x5F};

class PtyServerTest : public ::testing::Test {
 protected:
  // The faults are set before the serving thread starts, so Serve sees them from the first frame.
  // `served_` turns true only when Serve returns.
  void Start(const char* faults) {
    unit_.faults() = FaultSet(ParseFaults(faults).faults);
    std::string error;
    server_ = PtyServer::Open(&error);
    ASSERT_NE(server_, nullptr) << error;
    thread_ = std::thread([this] {
      server_->Serve(unit_, RealClock(), stop_);
      served_ = true;
    });
  }
  // Serve must watch `stop_`: without it, the join here would wait forever.
  void TearDown() override {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  std::unique_ptr<Bridge> OpenHost() {
    TtyBridgeFactory factory(server_->slave_path(), RealClock());
    auto bridge = factory.Create();
    EXPECT_TRUE(bridge->OpenByDescription(kBridgeDescription).ok());
    bridge->SetTimeouts(3000, 100);
    return bridge;
  }

  // `unit_` is served by the thread and outlives it, since members are destroyed only after
  // TearDown joins the thread.
  BootloaderUnit unit_{kKindF149};
  std::unique_ptr<PtyServer> server_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> served_{false};
  std::thread thread_;
};

TEST_F(PtyServerTest, DelayedReplyIsHeldBackOnTheRealClock) {
  Start("delay cmd=0x20 ms=150");
  auto host = OpenHost();
  const auto start = Steady::now();
  host->Write(kHandshake, 3);
  std::uint8_t reply[4] = {};
  EXPECT_EQ(host->Read(reply, 4), 4u);
  // The reply is held back in real time for close to the 150 ms the fault asks for.
  EXPECT_GE(Steady::now() - start, std::chrono::milliseconds(140));
}

TEST_F(PtyServerTest, HostCanCloseAndReopenBetweenDialogues) {
  Start("");
  for (int round = 0; round < 2; ++round) {
    auto host = OpenHost();
    host->Write(kHandshake, 3);
    std::uint8_t reply[4] = {};
    EXPECT_EQ(host->Read(reply, 4), 4u) << "round " << round;
  }
  // Closing the host side between dialogues does not end serving.
  EXPECT_FALSE(served_);
}

TEST_F(PtyServerTest, HangUpClosesTheLineAndEndsServing) {
  Start("hangup cmd=0x20 nth=2");
  auto host = OpenHost();
  std::uint8_t reply[4] = {};
  host->Write(kHandshake, 3);
  ASSERT_EQ(host->Read(reply, 4), 4u);
  host->Write(kHandshake, 3);
  const auto start = Steady::now();
  // The second handshake hangs up the line: the read returns nothing, and it returns at once, well
  // before the bridge's timeouts would end it.
  EXPECT_EQ(host->Read(reply, 4), 0u);
  EXPECT_LT(Steady::now() - start, std::chrono::seconds(2));
  // Joining without setting `stop_` only returns because the hang-up ended Serve by itself.
  thread_.join();
  EXPECT_TRUE(served_);
}

}  // namespace
}  // namespace tavlin
