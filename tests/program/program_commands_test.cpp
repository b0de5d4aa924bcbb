/*
 * Checks the bootloader command layer: the builders that write fixed and data frames into a
 * caller's buffer, the F149 map of erase segments and write blocks, the failure hint texts, and
 * reply handling over a scripted bridge on a virtual clock. Frame builders return the frame
 * length, or 0 when the buffer is too small, and each frame shown here ends in a byte that brings
 * its byte sum to 0xFF. AwaitReply polls the bridge for a first byte, reporting and sleeping once
 * per poll, and leaves the reply for ReadReply, which judges it by its status byte. The exchange
 * functions chain the write, the wait and the read.
 */
#include "program/program_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

#include "link/frame.h"
#include "tests/support/scripted_bridge.h"

namespace tavlin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Runs a builder on a buffer of the given capacity pre-filled with 0xAA and cuts the buffer to the
// returned length, so any byte the builder skipped shows up as 0xAA in the comparison.
Bytes Built(std::size_t capacity,
            const std::function<std::size_t(std::span<std::uint8_t>)>& build) {
  Bytes frame(capacity, 0xAA);  // stale bytes must not leak into the frame
  frame.resize(build(frame));
  return frame;
}

TEST(ProgramFrames, FixedFramesAreByteExact) {
  struct Case {
    const char* what;
    std::function<std::size_t(std::span<std::uint8_t>)> build;
    Bytes expected;
  };
  // Addresses go low byte first, and the last byte brings the sum to 0xFF: for erase 0x1000, 0x80
  // + 0x2E + 0x00 + 0x10 = 0xBE, and 0xBE + 0x41 = 0xFF.
  const Case cases[] = {
      {"erase 0x1000",
       [](auto f) { return EraseSegment(f, 0x1000); },
       {0x80, 0x2E, 0x00, 0x10, 0x41}},
      {"erase 0x1080",
       [](auto f) { return EraseSegment(f, 0x1080); },
       {0x80, 0x2E, 0x80, 0x10, 0xC1}},
      {"erase 0x1100",
       [](auto f) { return EraseSegment(f, 0x1100); },
       {0x80, 0x2E, 0x00, 0x11, 0x40}},
      {"erase 0x1200",
       [](auto f) { return EraseSegment(f, 0x1200); },
       {0x80, 0x2E, 0x00, 0x12, 0x3F}},
      {"erase 0xF800",
       [](auto f) { return EraseSegment(f, 0xF800); },
       {0x80, 0x2E, 0x00, 0xF8, 0x59}},
      {"F149 check erased",
       [](auto f) { return CheckErased(f, kF149CheckStart, kF149CheckLength); },
       {0x80, 0x26, 0x00, 0x10, 0x00, 0xEA, 0x5F}},
      {"F2419 erase",
       [](auto f) { return EraseProgramMemory(f); },
       {0x80, 0x24, 0x5B}},
      {"F2419 check erased",
       [](auto f) { return CheckErased(f); },
       {0x80, 0x26, 0x59}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Built(64, c.build), c.expected) << c.what;
  }
}

TEST(ProgramFrames, DataFramesCarryTheirBytesAndSumToFF) {
  // Because 7 is odd, i*7+1 runs through all 256 byte values before repeating, so a dropped or
  // shifted data byte changes the comparison.
  Bytes data(120576);
  for (std::size_t i = 0; i < data.size(); ++i)
    data[i] = static_cast<std::uint8_t>(i * 7 + 1);
  struct Case {
    const char* what;
    std::function<std::size_t(std::span<std::uint8_t>)> build;
    std::size_t length;
    Bytes head;            // bytes before the data
    std::size_t data_len;  // data bytes right after the head
  };
  // Each length is head plus data plus one closing byte. The program block is 6 + 128 + 1 = 135,
  // and its head holds 0xF980 low byte first and the count 0x80. The settings block is 6 + 121 + 1
  // = 128, with count 0x79. The areas carry no address or count: 2 + 120576 + 1 and 2 + 2048 + 1.
  const Case cases[] = {
      {"program block",
       [&](auto f) { return WriteProgramBlock(f, 0xF980, data.data()); },
       135,
       {0x80, 0x28, 0x80, 0xF9, 0x80, 0x00},
       128},
      {"settings block",
       [&](auto f) { return WriteSettingsBlock(f, 0x0721, data.data()); },
       128,
       {0x80, 0x34, 0x21, 0x07, 0x79, 0x00},
       121},
      {"program area",
       [&](auto f) { return WriteProgramArea(f, data.data()); },
       120579,
       {0x80, 0x28},
       120576},
      {"settings area",
       [&](auto f) { return WriteSettingsArea(f, data.data()); },
       2051,
       {0x80, 0x34},
       2048},
  };
  for (const Case& c : cases) {
    const Bytes frame = Built(kWriteProgramAreaLength, c.build);
    ASSERT_EQ(frame.size(), c.length) << c.what;
    EXPECT_EQ(Bytes(frame.begin(), frame.begin() + c.head.size()), c.head)
        << c.what;
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + c.data_len,
                           frame.begin() + c.head.size()))
        << c.what;
    EXPECT_EQ(ByteSum(frame.data(), frame.size()), 0xFF) << c.what;
  }
}

// A 4-byte buffer fits neither frame, so both builders return 0 and write nothing, and the 0xAA
// fill survives.
TEST(ProgramFrames, TooSmallBufferIsLeftAlone) {
  Bytes small(4, 0xAA);
  EXPECT_EQ(EraseSegment(small, 0x1000), 0u);
  EXPECT_EQ(WriteSettingsArea(small, small.data()), 0u);
  EXPECT_EQ(small, Bytes(4, 0xAA));
}

TEST(F149Memory, SegmentsAndBlocksCoverTheProgramAreaExactly) {
  // The 119 segments, in the order erased, tile 0x1000..0xF9FF.
  std::uint32_t next = 0x1000;
  // Segments 0x1000 and 0x1080 are 0x80 long and 0x1100 is 0x100 long; from 0x1200 on, each
  // segment is 0x200. The 3 small ones plus (0xF800 - 0x1200) / 0x200 + 1 = 116 large ones make
  // 119, ending at 0xFA00.
  for (int i = 0; i < kF149EraseSegments; ++i) {
    const std::uint16_t a = F149EraseSegmentAddress(i);
    ASSERT_EQ(a, next) << i;
    next += a < 0x1200 ? 0x80 : 0x200;
    if (a == 0x1100) next = 0x1200;  // the third small segment is 256 long
  }
  EXPECT_EQ(next, 0xFA00u);
  EXPECT_EQ(F149EraseSegmentAddress(118), 0xF800);
  EXPECT_EQ(F149ProgramWriteAddress(kF149ProgramWriteBlocks - 1), 0xF980);
  EXPECT_EQ(F149SettingsWriteAddress(15), 0x0721);
  // Settings bytes 1825..1945 are the last block sent.
  EXPECT_EQ(F149SettingsWriteAddress(15) + kSettingsBlockData - 1, 1945u);
}

TEST(ProgramTexts, FailureHints) {
  // The three small-segment erase hints put a space before the address, while larger segment
  // addresses follow the text directly. Write hints print the address as four hex digits, so 121 *
  // 15 = 1815 shows as 0717. The F2419 hints print the status as two hex digits after a space.
  const std::pair<std::string, std::string> cases[] = {
      {F149EraseFailureHint(0x1000), "Ошибка стирания 0x1000"},
      {F149EraseFailureHint(0x1080), "Ошибка стирания 0x1080"},
      {F149EraseFailureHint(0x1100), "Ошибка стирания 0x1100"},
      {F149EraseFailureHint(0x1200), "Ошибка стирания1200"},
      {F149EraseFailureHint(0xF800), "Ошибка стиранияF800"},
      {F149CheckFailureHint(), "Ошибка проверки стирания"},
      {F149WriteFailureHint(0x1180), "Ошибка записи по адресу1180"},
      {F149WriteFailureHint(121 * 15), "Ошибка записи по адресу0717"},
      {F149WriteFailureHint(0), "Ошибка записи по адресу0000"},
      {F2419EraseFailureHint(0x05), "Ошибка стирания 05"},
      {F2419CheckFailureHint(0xAB), "Ошибка проверки стирания AB"},
      {F2419WriteFailureHint(0x00), "Ошибка записи 00"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(CommandReply, OnlyTheStatusByteDecides) {
  struct Case {
    Bytes reply;  // what arrives on the link
    bool ok;
  };
  // Byte 1 alone decides: 0x00 and 0x7F fail while 0x01, 0x80 and 0xFF pass, whatever bytes 0 and
  // 2 hold and whether byte 2 arrived at all.
  const Case cases[] = {
      {{0x80, 0x7F, 0x00}, false},
      {{0x00, 0x7F, 0xFF}, false},
      {{0x80, 0x00, 0x00}, false},
      {{}, false},                 // nothing came: byte 1 reads 0x00
      {{0x80}, false},             // byte 1 never came
      {{0x13, 0x01, 0x99}, true},  // wrong lead and code do not matter
      {{0x80, 0x80}, true},        // short, but byte 1 arrived
      {{0x80, 0xFF, 0x00}, true},
  };
  for (const Case& c : cases) {
    auto link = std::make_shared<testing::ScriptedLink>();
    link->rx.assign(c.reply.begin(), c.reply.end());
    testing::ScriptedBridge bridge(link);
    EXPECT_EQ(ReadReply(bridge).ok(), c.ok)
        << ::testing::PrintToString(c.reply);
  }
}

TEST(AwaitReply, ReplyAlreadyWaitingStillReportsAndSleepsOnce) {
  auto link = std::make_shared<testing::ScriptedLink>();
  link->rx = {0x80, 0x01, 0x00};
  testing::ScriptedBridge bridge(link);
  VirtualClock clock;
  int polls = 0;
  // Limits of 100 polls of 100 ms each. The byte is already waiting, so the first poll is
  // reported, the interval is slept once, and the waiting count, 3, is returned without consuming
  // the reply.
  EXPECT_EQ(AwaitReply(bridge, clock, 100, 100, [&] { ++polls; }), 3u);
  EXPECT_EQ(polls, 1);
  EXPECT_EQ(clock.NowMs(), 100u);
  EXPECT_EQ(link->rx.size(), 3u);  // the reply is left for the read
}

TEST(AwaitReply, StopsAtThePollThatSeesTheFirstByteOrAfterAllPolls) {
  struct Case {
    int arrives_after;  // polls before the byte shows; -1: never
    int polls;
    std::uint32_t interval;
    int expected_polls;
  };
  // In the first case the byte is pushed during the third poll's report, so the fourth poll sees
  // it and the clock ends at 4 x 100 = 400 ms. With no byte, all 100 polls run, for 10000 ms or
  // 1000 ms. A byte present before the start ends the wait at the first poll, after 10 ms.
  const Case cases[] = {
      {3, 100, 100, 4}, {-1, 100, 100, 100}, {-1, 100, 10, 100}, {0, 5, 10, 1}};
  for (const Case& c : cases) {
    auto link = std::make_shared<testing::ScriptedLink>();
    testing::ScriptedBridge bridge(link);
    VirtualClock clock;
    int polls = 0;
    if (c.arrives_after == 0) link->rx.push_back(0x80);
    AwaitReply(bridge, clock, c.polls, c.interval, [&] {
      ++polls;
      // Each poll is reported after the bridge was asked and before the
      // interval is slept.
      EXPECT_EQ(link->polls, polls);
      EXPECT_EQ(clock.NowMs(), std::uint64_t(polls - 1) * c.interval);
      if (polls == c.arrives_after) link->rx.push_back(0x80);
    });
    EXPECT_EQ(polls, c.expected_polls) << c.arrives_after;
    EXPECT_EQ(clock.NowMs(), std::uint64_t(c.expected_polls) * c.interval);
  }
}

TEST(Exchanges, CheckErasedWaitsInPollsThenReads) {
  auto link = std::make_shared<testing::ScriptedLink>();
  testing::ScriptedBridge bridge(link);
  VirtualClock clock;
  link->clock = &clock;
  link->read_timeout_ms = 12000;
  int polls = 0;
  // The unit never answers: 100 polls of 100 ms, then the read's time-out.
  const CommandReply reply =
      ExchangeCheckErasedF149(bridge, clock, [&] { ++polls; });
  EXPECT_FALSE(reply.ok());
  EXPECT_EQ(polls, 100);
  // 100 polls x 100 ms = 10000 ms, plus the scripted 12000 ms read, gives 22000 ms, and only the
  // check frame was written.
  EXPECT_EQ(clock.NowMs(), 10000u + 12000u);
  ASSERT_EQ(link->writes.size(), 1u);
  EXPECT_EQ(link->writes[0].bytes,
            (Bytes{0x80, 0x26, 0x00, 0x10, 0x00, 0xEA, 0x5F}));
}

}  // namespace
}  // namespace tavlin
