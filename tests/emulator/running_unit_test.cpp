/*
 * Tests RunningUnit, the unit's settings link in running mode. Receive takes bytes with a time in
 * ms, finds frames among them, logs every frame and queues any reply. Available, Take and
 * NextReadyAt hand the replies out by time. Written records, the BCD clock and FaultSet faults all
 * change what the replies hold.
 */
#include "emulator/running_unit.h"

#include <gtest/gtest.h>

#include "link/frame.h"

namespace tavlin {
namespace {

// Appends FrameCheckByte over the bytes so far, making a request the unit accepts.
std::vector<std::uint8_t> Frame(std::vector<std::uint8_t> bytes) {
  bytes.push_back(FrameCheckByte(bytes.data(), bytes.size()));
  return bytes;
}

// Sends `frame` at `now` and takes everything ready by `now + 50`.
std::vector<std::uint8_t> Ask(RunningUnit& unit,
                              const std::vector<std::uint8_t>& frame,
                              std::uint64_t now = 0) {
  // The 200-byte buffer holds the longest reply here, 108 bytes; it is cut back to what Take
  // returned.
  unit.Receive(frame.data(), frame.size(), now);
  std::vector<std::uint8_t> out(200);
  out.resize(unit.Take(out.data(), out.size(), now + 50));
  return out;
}

// Fields are BCD: pass 0x14 for 14.
UnitClockRecord Clock(std::uint8_t h, std::uint8_t m, std::uint8_t s,
                      std::uint8_t d, std::uint8_t mo, std::uint8_t y) {
  UnitClockRecord r;
  r.hours = h;
  r.minutes = m;
  r.seconds = s;
  r.day = d;
  r.month = mo;
  r.year = y;
  return r;
}

TEST(RunningUnitTest, AnswersEveryCommandWithItsLengthByTheFrameRule) {
  struct Case {
    std::vector<std::uint8_t> request;
    std::size_t reply_length;
  } cases[] = {
      {Frame({0x80, 0x04}), 4},
      {Frame({0x80, 0x12}), 11},
      {Frame({0x80, 0x14}), 98},
      {Frame({0x80, 0x16}), 108},
      {Frame({0x80, 0x38, 0, 0, 0, 1, 1, 1, 0, 0x90}), 3},
      {Frame({0x80, 0x3A, 0x08, '1', '1', '1', '1', '1', '1', '1', 0}), 3},
      {Frame({0x80, 0x08}), 0},
  };
  RunningUnit unit;
  for (const auto& c : cases) {
    const auto reply = Ask(unit, c.request);
    ASSERT_EQ(reply.size(), c.reply_length) << int{c.request[1]};
    if (!reply.empty()) {
      EXPECT_EQ(reply[0], 0x80);
      EXPECT_EQ(reply[1], c.request[1]);
      // Replies keep the frame rule: all bytes, check byte included, add up to 0xFF.
      EXPECT_EQ(ByteSum(reply.data(), reply.size()), 0xFF);
    }
  }
  // None of these commands connects the unit, yet every request, answered or not, lands in the
  // frame log.
  EXPECT_FALSE(unit.connected());
  EXPECT_EQ(unit.frames().size(), std::size(cases));
}

TEST(RunningUnitTest, FramesAcrossReadsGarbageAndBadChecks) {
  RunningUnit unit;
  const auto frame = Frame({0x80, 0x12});
  // The parser skips bytes until it sees a frame it knows. 0x80 followed by an unknown command
  // byte does not start a frame.
  const std::uint8_t noise[] = {0x00, 0x55, 0x80, 0x99};  // 0x99: no command
  unit.Receive(noise, sizeof noise, 0);
  unit.Receive(frame.data(), 1, 0);
  // A frame split over two reads is put back together: 11 is the reply length for 0x12.
  unit.Receive(frame.data() + 1, 2, 0);
  EXPECT_EQ(unit.Available(100), 11u);
  unit.DropPending();
  EXPECT_EQ(unit.Available(100), 0u);
  // A wrong check byte is heard but not answered.
  const std::vector<std::uint8_t> bad = {0x80, 0x12, 0x00};
  // The bad frame still enters the log, so 0x12 is counted twice.
  EXPECT_TRUE(Ask(unit, bad).empty());
  EXPECT_EQ(unit.FramesWith(0x12), 2);
}

TEST(RunningUnitTest, RecordsAreWrittenAndReadBack) {
  RunningUnit unit;
  // Command 0x30 with length 0x68 = 104 data bytes.
  std::vector<std::uint8_t> write = {0x80, 0x30, 0x68};
  std::vector<std::uint8_t> data(104, 0);
  data[0] = 0x70;
  data[1] = 0x11;
  data[103] = 0x42;  // spare byte: the unit keeps it zero
  write.insert(write.end(), data.begin(), data.end());
  EXPECT_EQ(Ask(unit, Frame(write)).size(), 3u);
  // The crane number is read low byte first: 0x70, 0x11 give 0x1170.
  EXPECT_EQ(unit.crane_ident().crane_number, 0x1170);
  const auto reply = Ask(unit, Frame({0x80, 0x16}));
  // In the 0x16 reply the record starts at index 3, so data byte 103 sits at 3 + 103 = 106.
  EXPECT_EQ(reply[3], 0x70);
  EXPECT_EQ(reply[106], 0x00);

  // Command 0x3A with 0x08 writes only the unit number field.
  Ask(unit, Frame({0x80, 0x3A, 0x08, '7', '6', '5', '4', '3', '2', '1', 0}));
  EXPECT_EQ(unit.unit_ident().unit_number, "7654321");
  EXPECT_EQ(unit.unit_ident().maker, "ООО Завод");  // neighbours untouched
}

TEST(RunningUnitTest, ClockTicksInBcdAcrossEveryBoundary) {
  struct Case {
    UnitClockRecord from;
    std::uint64_t ms;
    const char* shows;
  } cases[] = {
      {Clock(0x14, 0x05, 0x09, 0x28, 0x02, 0x11), 999, "14:05:09  28.02.11"},
      {Clock(0x14, 0x05, 0x09, 0x28, 0x02, 0x11), 1000, "14:05:10  28.02.11"},
      {Clock(0x23, 0x59, 0x59, 0x28, 0x02, 0x11), 1000, "00:00:00  01.03.11"},
      {Clock(0x23, 0x59, 0x59, 0x28, 0x02, 0x12), 1000, "00:00:00  29.02.12"},
      {Clock(0x23, 0x59, 0x59, 0x31, 0x12, 0x99), 1000, "00:00:00  01.01.00"},
      {Clock(0x10, 0x00, 0x00, 0x30, 0x04, 0x11), 86400000,
       "10:00:00  01.05.11"},
  };
  for (const auto& c : cases) {
    RunningUnit unit;
    unit.SetClock(c.from, 5000);
    EXPECT_EQ(ClockText(unit.ClockAt(5000 + c.ms)), c.shows);
  }
}

TEST(RunningUnitTest, SampleClockStartsWithTheFirstFrame) {
  RunningUnit unit;
  // Even at 10^9 ms, the first frame sees the sample time: the clock starts counting from that
  // frame.
  const auto reply = Ask(unit, Frame({0x80, 0x12}), 1'000'000'000);
  EXPECT_EQ(ClockText(ClockFromBytes(reply.data() + 2)), "14:05:09  28.02.11");
}

TEST(RunningUnitTest, FaultsOnTheSettingsLink) {
  Fault refuse;
  refuse.kind = FaultKind::kRefuse;
  refuse.cmd = 0x30;
  Fault delay;
  delay.kind = FaultKind::kDelay;
  delay.cmd = 0x12;
  delay.ms = 200;
  RunningUnit unit;
  unit.faults().Add(refuse);
  unit.faults().Add(delay);

  std::vector<std::uint8_t> write = {0x80, 0x30, 0x68};
  write.resize(107, 0x01);
  // A refused write still gets a 3-byte reply, but its bytes add up to 0x00 instead of 0xFF.
  const auto refused = Ask(unit, Frame(write));
  ASSERT_EQ(refused.size(), 3u);
  EXPECT_EQ(ByteSum(refused.data(), 3), 0x00);       // the host refuses it
  // 4660 (0x1234) is the crane number the unit starts with: the refused write changed nothing.
  EXPECT_EQ(unit.crane_ident().crane_number, 4660);  // not carried out

  const auto request = Frame({0x80, 0x12});
  unit.Receive(request.data(), request.size(), 1000);
  EXPECT_EQ(unit.Available(1100), 0u);
  // A request received at 1000 with a 200 ms delay is not ready at 1100, and the unit names 1202
  // as its ready time.
  EXPECT_EQ(unit.NextReadyAt(), 1202u);
  EXPECT_EQ(unit.Available(1202), 11u);
}

TEST(RunningUnitTest, KeepsOnlyTheLatestFramesWhenFlooded) {
  RunningUnit unit;
  const auto poll = Frame({0x80, 0x12});
  std::vector<std::uint8_t> flood;
  // kMaxFramesKept + 1000 polls, then one different frame, all sent in a single read.
  for (std::size_t i = 0; i < RunningUnit::kMaxFramesKept + 1000; ++i) {
    flood.insert(flood.end(), poll.begin(), poll.end());
  }
  const auto last = Frame({0x80, 0x14});
  flood.insert(flood.end(), last.begin(), last.end());
  unit.Receive(flood.data(), flood.size(), 0);
  EXPECT_EQ(unit.frames().size(), RunningUnit::kMaxFramesKept);
  // The log keeps only the newest frames: the oldest are dropped and the last frame stays at the
  // end.
  EXPECT_EQ(unit.frames().back(), last);
}

TEST(RunningUnitTest, MakeRunningUnitRefusesABadFaultFile) {
  std::string error;
  RunningUnitOptions options;
  options.faults_file = "/nonexistent/faults.txt";
  // A fault file that cannot be read makes MakeRunningUnit return null and fill `error`. Default
  // options need no file and succeed.
  EXPECT_EQ(MakeRunningUnit(options, &error), nullptr);
  EXPECT_FALSE(error.empty());
  EXPECT_NE(MakeRunningUnit({}, &error), nullptr);
}

}  // namespace
}  // namespace tavlin
