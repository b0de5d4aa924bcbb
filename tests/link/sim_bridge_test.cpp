/*
 * Checks the simulated backend. Every bridge a SimBridgeFactory creates talks to the same emulated
 * unit and adds to the factory's open and close counts. Reads wait on the VirtualClock, not real
 * time, and Purge drops a queued reply. A hangup fault kills the line until the unit is replugged,
 * and only the unit's description opens. Each test builds its own clock and factory, opens a
 * bridge and writes the three-byte handshake frame, then checks the reply, the clock or the unit.
 */
#include "link/sim_bridge.h"

#include <gtest/gtest.h>

#include <chrono>

#include "emulator/faults.h"

namespace tavlin {
namespace {

// The command byte 0x20 is second in the frame, which is what faults keyed on cmd=0x20 and
// faults().Seen(0x20) count.
constexpr std::uint8_t kHandshake[] = {0x80, 0x20, 0x5F};

TEST(SimBridgeTest, AllBridgesOfAFactoryReachOneUnit) {
  VirtualClock clock;
  SimBridgeFactory factory(kKindF149, clock);
  auto search = factory.Create();
  ASSERT_TRUE(search->OpenByDescription(kBridgeDescription).ok());
  search->Write(kHandshake, 3);
  search->Close();
  auto worker = factory.Create();
  ASSERT_TRUE(worker->OpenByDescription(kBridgeDescription).ok());
  worker->Write(kHandshake, 3);
  // Two frames and two sightings of 0x20 show that the closed search bridge and the later worker
  // reached one shared unit, not one unit each.
  EXPECT_EQ(factory.unit().frames().size(), 2u);
  EXPECT_EQ(factory.unit().faults().Seen(0x20), 2);
  EXPECT_EQ(factory.opens(), 2);
  EXPECT_EQ(factory.closes(), 1);
  EXPECT_TRUE(factory.AnyOpen());
  worker.reset();  // a bridge freed while open releases the line
  EXPECT_FALSE(factory.AnyOpen());
}

TEST(SimBridgeTest, ReadsWaitOnTheVirtualClockAndReturnEarly) {
  VirtualClock clock;
  SimBridgeFactory factory(kKindF149, clock);
  factory.unit().faults().Add(ParseFaults("delay cmd=0x20 ms=300").faults[0]);
  auto bridge = factory.Create();
  ASSERT_TRUE(bridge->OpenByDescription(kBridgeDescription).ok());
  bridge->SetTimeouts(20000, 20000);
  const auto real_start = std::chrono::steady_clock::now();

  bridge->Write(kHandshake, 3);
  EXPECT_EQ(bridge->BytesWaiting(), 0u);
  std::uint8_t reply[8] = {};
  // The delay fault holds the reply for 300 virtual ms, so nothing waits right after the write.
  // The read returns as soon as its 4 bytes arrive, leaving the clock at 300 rather than at the
  // 20000 ms time-out.
  EXPECT_EQ(bridge->Read(reply, 4), 4u);  // at the delay, not the time-out
  EXPECT_EQ(clock.NowMs(), 300u);

  // With nothing queued the read spends its whole read time-out: 300 + 20000 = 20300.
  EXPECT_EQ(bridge->Read(reply, 1), 0u);  // nothing more: the full time-out
  EXPECT_EQ(clock.NowMs(), 20300u);
  // Both waits were virtual, so the real clock has moved by less than a second.
  EXPECT_LT(std::chrono::steady_clock::now() - real_start,
            std::chrono::seconds(1));
}

TEST(SimBridgeTest, PurgeDropsAWaitingReply) {
  VirtualClock clock;
  SimBridgeFactory factory(kKindF2419, clock);
  auto bridge = factory.Create();
  ASSERT_TRUE(bridge->OpenByDescription(kBridgeDescription).ok());
  bridge->Write(kHandshake, 3);
  // The F2419 unit answers the handshake with 4 bytes, which sit queued until read or purged.
  EXPECT_EQ(bridge->BytesWaiting(), 4u);
  bridge->Purge();
  EXPECT_EQ(bridge->BytesWaiting(), 0u);
}

TEST(SimBridgeTest, HungUpLineFailsAtOnceAndCannotBeOpened) {
  VirtualClock clock;
  SimBridgeFactory factory(kKindF149, clock);
  factory.unit().faults().Add(ParseFaults("hangup cmd=0x20").faults[0]);
  auto bridge = factory.Create();
  ASSERT_TRUE(bridge->OpenByDescription(kBridgeDescription).ok());
  bridge->Write(kHandshake, 3);
  std::uint8_t reply[4] = {};
  // After the hangup fault the read returns nothing without waiting, so the virtual clock stays at
  // 0, and the next write sends nothing.
  EXPECT_EQ(bridge->Read(reply, 4), 0u);
  EXPECT_EQ(clock.NowMs(), 0u);
  EXPECT_EQ(bridge->Write(kHandshake, 3), 0u);
  bridge->Close();
  // A hung-up unit reports kNotFound on reopening until Replug brings it back.
  EXPECT_EQ(bridge->OpenByDescription(kBridgeDescription).status,
            BridgeOpenStatus::kNotFound);
  factory.unit().Replug();
  EXPECT_TRUE(bridge->OpenByDescription(kBridgeDescription).ok());
}

TEST(SimBridgeTest, OnlyTheUnitsDescriptionOpens) {
  VirtualClock clock;
  SimBridgeFactory factory(kKindF149, clock);
  auto bridge = factory.Create();
  EXPECT_EQ(bridge->OpenByDescription("USB Other").status,
            BridgeOpenStatus::kNotFound);
  // A refused description does not count as an open.
  EXPECT_EQ(factory.opens(), 0);
}

}  // namespace
}  // namespace tavlin
