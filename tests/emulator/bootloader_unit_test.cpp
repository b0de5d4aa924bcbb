// The emulated bootloaders as the unit's side of the link: frame parsing,
// replies, flash semantics and the faults they can be given.
#include "emulator/bootloader_unit.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/frame.h"

namespace tavlin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A sealed frame of `length` bytes: 80, the command, the payload, zeros,
// the check byte.
Bytes Frame(std::uint8_t command, const Bytes& payload = {},
            std::size_t length = 0) {
  // Length 0 means payload + 3 bytes, for the lead byte, the command and the check byte.
  Bytes f(length ? length : payload.size() + 3, 0);
  BuildFrame(f.data(), f.size(), command, payload.data(), payload.size());
  return f;
}

// Sends bytes and takes every reply byte ready at `now`.
Bytes Ask(BootloaderUnit& unit, const Bytes& bytes, std::uint64_t now = 0) {
  // Available(now) counts only the reply bytes due by now, so a delayed reply comes back empty
  // here.
  unit.Receive(bytes.data(), bytes.size(), now);
  Bytes out(unit.Available(now));
  unit.Take(out.data(), out.size(), now);
  return out;
}

Bytes F149Write(std::uint16_t address, std::uint8_t fill) {
  // The address, then length 0x0080 = 128, each low byte first, matching the 128 fill bytes; the
  // frame is 4 + 128 + 3 = 135 bytes.
  Bytes payload{static_cast<std::uint8_t>(address & 0xFF),
                static_cast<std::uint8_t>(address >> 8), 0x80, 0x00};
  payload.insert(payload.end(), 128, fill);
  return Frame(0x28, payload);
}

Bytes F149Erase(std::uint16_t address) {
  return Frame(0x2E, {static_cast<std::uint8_t>(address & 0xFF),
                      static_cast<std::uint8_t>(address >> 8)});
}

Bytes F149CheckErased(std::uint16_t start, std::uint16_t length) {
  return Frame(0x26, {static_cast<std::uint8_t>(start & 0xFF),
                      static_cast<std::uint8_t>(start >> 8),
                      static_cast<std::uint8_t>(length & 0xFF),
                      static_cast<std::uint8_t>(length >> 8)});
}

bool Succeeded(const Bytes& reply) {
  return reply.size() == 3 && StatusOk(reply[1]);
}

TEST(BootloaderUnitTest, HandshakeReplyNamesTheKindAndSumsToFF) {
  // Kind 42 is not a known kind, yet the unit still names it, so the reply echoes whatever kind
  // the unit was built with.
  for (UnitKind kind : {kKindF149, kKindF2419, UnitKind{42}}) {
    BootloaderUnit unit(kind);
    // 0x80 + 0x20 + 0x5F = 0xFF, the same sum the reply must keep.
    Bytes reply = Ask(unit, {0x80, 0x20, 0x5F});
    ASSERT_EQ(reply.size(), 4u);
    EXPECT_EQ(reply[2], kind);
    EXPECT_EQ(ByteSum(reply.data(), 4), 0xFF);
    EXPECT_TRUE(StatusOk(reply[1]));
  }
}

TEST(BootloaderUnitTest, FramesInPiecesAfterNoiseAreParsedByLength) {
  BootloaderUnit unit(kKindF149);
  unit.program()[0x1000] = 0x42;
  // Reads 0x0100 = 256 bytes from address 0x1000, each value low byte first; the reply is those
  // bytes plus 5 more, 261 in all, with the first data byte at index 4.
  const Bytes read = Frame(0x2A, {0x00, 0x10, 0x00, 0x01});
  // Noise, then an unknown command (0x80 0x99 is skipped to the next lead).
  Bytes stream{0x00, 0x13, 0x80, 0x99};
  stream.insert(stream.end(), read.begin(), read.end());
  Bytes reply;
  // Every byte goes in alone, so the parser must keep a partial frame across calls.
  for (std::uint8_t b : stream) {
    Bytes piece = Ask(unit, {b});
    reply.insert(reply.end(), piece.begin(), piece.end());
  }
  ASSERT_EQ(reply.size(), 261u);
  EXPECT_EQ(reply[4], 0x42);
  EXPECT_EQ(FrameCheckByte(reply.data(), reply.size()), 0x00);
  // Only the well-formed read is recorded, not the noise or the skipped lead.
  ASSERT_EQ(unit.frames().size(), 1u);
  EXPECT_EQ(unit.frames()[0], read);
}

TEST(BootloaderUnitTest, WrongCheckByteIsRefusedAndNothingIsDone) {
  BootloaderUnit unit(kKindF149);
  Bytes write = F149Write(0x1000, 0x00);
  // Flipping one bit of the check byte must draw the bad-check reply, and the byte at 0x1000 stays
  // erased at 0xFF.
  write.back() ^= 0x01;
  EXPECT_EQ(Ask(unit, write), (Bytes{0x80, 0x7F, kCodeBadCheck}));
  EXPECT_EQ(unit.program()[0x1000], 0xFF);
}

TEST(BootloaderUnitTest, F149FlashWritesOnlyClearBitsUntilErased) {
  BootloaderUnit unit(kKindF149);
  EXPECT_TRUE(Succeeded(Ask(unit, F149Write(0x1200, 0xF0))));
  EXPECT_TRUE(Succeeded(Ask(unit, F149Write(0x1200, 0x0F))));
  // Writing 0xF0 and then 0x0F leaves 0xF0 AND 0x0F = 0x00: a write can clear bits but never set
  // them.
  EXPECT_EQ(unit.program()[0x1200], 0x00);
  // 0x1000 + 0xEA00 = 0xFA00, so the check spans the whole program area, which now holds written
  // bytes.
  EXPECT_EQ(Ask(unit, F149CheckErased(0x1000, 0xEA00)),
            (Bytes{0x80, 0x7F, kCodeNotErased}));

  // Erasing any address in 0x1200..0x13FF restores exactly that segment.
  unit.program()[0x11FF] = 0x00;
  unit.program()[0x1400] = 0x00;
  // 0x1300 lies in the segment 0x1200..0x13FF, so the bytes just outside it, 0x11FF and 0x1400,
  // keep their zeros.
  EXPECT_TRUE(Succeeded(Ask(unit, F149Erase(0x1300))));
  EXPECT_EQ(unit.program()[0x1200], 0xFF);
  EXPECT_EQ(unit.program()[0x11FF], 0x00);
  EXPECT_EQ(unit.program()[0x1400], 0x00);
  EXPECT_TRUE(Succeeded(Ask(unit, F149CheckErased(0x1200, 0x200))));
  // Length 0x201 reaches 0x1400, which is still zero, so that check fails.
  EXPECT_FALSE(Succeeded(Ask(unit, F149CheckErased(0x1200, 0x201))));
}

TEST(BootloaderUnitTest, F149SegmentsCoverTheProgramAreaExactly) {
  BootloaderUnit unit(kKindF149);
  std::fill(unit.program().begin(), unit.program().end(), 0x00);
  std::vector<std::uint16_t> segments{0x1000, 0x1080, 0x1100};
  // 116 segments of 0x200 starting at 0x1200 end at 0x1200 + 0xE800 = 0xFA00, the end of the area.
  for (int i = 0; i < 116; ++i) segments.push_back(0x1200 + 0x200 * i);
  for (std::uint16_t s : segments)
    EXPECT_TRUE(Succeeded(Ask(unit, F149Erase(s))));
  EXPECT_TRUE(Succeeded(Ask(unit, F149CheckErased(0x1000, 0xEA00))));
  // The bytes just below and just above the area stay zero, so no erase spills outside it.
  EXPECT_EQ(unit.program()[0x0FFF], 0x00);
  EXPECT_EQ(unit.program()[0xFA00], 0x00);
}

TEST(BootloaderUnitTest, F149RefusesWhatLiesOutsideItsMemory) {
  BootloaderUnit unit(kKindF149);
  Bytes bad_length = F149Write(0x1000, 0x00);
  // Byte 4 is the low length byte; resealing recomputes the check byte, so only the length of 127
  // is wrong and the sum is not.
  bad_length[4] = 0x7F;
  SealFrame(bad_length.data(), bad_length.size());
  Bytes settings_past_end(128, 0);
  const Bytes settings_payload{0x90, 0x07, 0x79, 0x00};  // 0x790 + 121 > 2048
  BuildFrame(settings_past_end.data(), 128, 0x34, settings_payload.data(), 4);
  const Bytes cases[] = {
      F149Erase(0xFA00),
      F149Erase(0x0F00),
      F149Write(0xFA00, 0x00),
      F149Write(0xF9C0, 0x00),  // would run past 0xF9FF
      bad_length,
      settings_past_end,
      Frame(0x32, {0x00, 0x08, 0x80, 0x00}),  // settings read past 0x7FF
  };
  for (const Bytes& frame : cases) {
    Bytes reply = Ask(unit, frame);
    ASSERT_EQ(reply.size(), 3u);
    // Every case draws the refused status, and for a failing case the message shows its command.
    EXPECT_EQ(reply[1], kRefusedStatus) << std::hex << int(frame[1]);
  }
  EXPECT_EQ(unit.program()[0xFA00], 0xFF);
}

TEST(BootloaderUnitTest, F149SettingsBlocksAreStoredAsSent) {
  BootloaderUnit unit(kKindF149);
  // Offset 0x000A and length 0x79 = 121, low bytes first, followed by 121 bytes counting up from
  // 0.
  Bytes payload{0x0A, 0x00, 0x79, 0x00};
  for (int i = 0; i < 121; ++i) payload.push_back(static_cast<std::uint8_t>(i));
  EXPECT_TRUE(Succeeded(Ask(unit, Frame(0x34, payload))));
  EXPECT_EQ(unit.settings()[0x0A], 0);
  EXPECT_EQ(unit.settings()[0x0A + 120], 120);
  // The byte after the block, 0x0A + 121, is untouched and reads 0xFF.
  EXPECT_EQ(unit.settings()[0x0A + 121], 0xFF);
}

TEST(BootloaderUnitTest, F2419WholeAreaCommands) {
  BootloaderUnit unit(kKindF2419);
  Bytes area(kF2419ProgramSize);
  for (std::size_t i = 0; i < area.size(); ++i) area[i] = i % 251;
  // One frame carries the whole area as its payload, 3 + kF2419ProgramSize bytes, with no address
  // or length fields.
  Bytes write = Frame(0x28, area, 3 + kF2419ProgramSize);
  // The program frame comes in many pieces; no reply before the last one.
  std::size_t at = 0;
  Bytes reply;
  while (at < write.size()) {
    const std::size_t n = std::min<std::size_t>(1200, write.size() - at);
    reply = Ask(unit, Bytes(write.begin() + at, write.begin() + at + n));
    at += n;
    if (at < write.size()) {
      EXPECT_TRUE(reply.empty());
    }
  }
  EXPECT_TRUE(Succeeded(reply));
  EXPECT_EQ(unit.program(), area);
  // Command 0x26 checks for erasure; the area has just been written, so the check fails.
  EXPECT_FALSE(Succeeded(Ask(unit, {0x80, 0x26, 0x59})));  // not erased

  Bytes read = Ask(unit, {0x80, 0x2A, 0x55});
  ASSERT_EQ(read.size(), 120579u);
  EXPECT_TRUE(std::equal(area.begin(), area.end(), read.begin() + 2));

  // After 0x24 the erased check passes, and the 0x32 settings read answers with 2048 bytes plus 3.
  EXPECT_TRUE(Succeeded(Ask(unit, {0x80, 0x24, 0x5B})));
  EXPECT_TRUE(Succeeded(Ask(unit, {0x80, 0x26, 0x59})));
  EXPECT_EQ(Ask(unit, {0x80, 0x32, 0x4D}).size(), 2051u);
}

TEST(BootloaderUnitTest, ClosingCommandSilencesUntilReentered) {
  BootloaderUnit unit(kKindF2419);
  // The closing command 0x22 gets no reply, and even handshakes are ignored until Reenter.
  EXPECT_TRUE(Ask(unit, {0x80, 0x22, 0x5D}).empty());
  EXPECT_TRUE(unit.Closed());
  EXPECT_TRUE(Ask(unit, {0x80, 0x20, 0x5F}).empty());
  unit.Reenter();
  EXPECT_EQ(Ask(unit, {0x80, 0x20, 0x5F}).size(), 4u);
}

// One row per fault kind: the fault line, the frame sent on the third
// handshake-or-erase, and what comes back.
TEST(BootloaderUnitTest, EachFaultKind) {
  struct Case {
    const char* fault;
    Bytes frame;
    Bytes reply_at_once;
  };
  const Bytes hs{0x80, 0x20, 0x5F};
  // Garble inverts the last reply byte, 0x54 ^ 0xFF; kind 12 answers 0x0C with check 0x53, since
  // 0x80 + 0x20 + 0x0C + 0x53 = 0xFF.
  const Case cases[] = {
      {"refuse cmd=0x2E code=0x09", F149Erase(0x1000), {0x80, 0x7F, 0x09}},
      {"silence cmd=0x2E", F149Erase(0x1000), {}},
      {"short cmd=0x20 bytes=2", hs, {0x80, 0x20}},
      {"garble cmd=0x20", hs, {0x80, 0x20, 0x0B, 0x54 ^ 0xFF}},
      {"kind 12", hs, {0x80, 0x20, 0x0C, 0x53}},
      {"delay cmd=0x20 ms=1500", hs, {}},
      {"hangup cmd=0x20", hs, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    BootloaderUnit unit(kKindF149);
    unit.faults() = FaultSet(ParseFaults(c.fault).faults);
    ASSERT_EQ(unit.faults().faults().size(), 1u);
    EXPECT_EQ(Ask(unit, c.frame), c.reply_at_once);
  }

  BootloaderUnit delayed(kKindF149);
  delayed.faults() = FaultSet(ParseFaults("delay cmd=0x20 ms=1500").faults);
  // Asked at time 100 with a 1500 delay, the reply is due at 1600: none of its 4 bytes are ready
  // at 1599, and all are ready at 1600.
  Ask(delayed, hs, 100);
  EXPECT_EQ(delayed.NextReadyAt(), 1600u);
  EXPECT_EQ(delayed.Available(1599), 0u);
  EXPECT_EQ(delayed.Available(1600), 4u);

  BootloaderUnit hung(kKindF149);
  // With nth=2 the first handshake gets through and the second hangs up, after which nothing will
  // ever be ready.
  hung.faults() = FaultSet(ParseFaults("hangup cmd=0x20 nth=2").faults);
  EXPECT_EQ(Ask(hung, hs).size(), 4u);
  EXPECT_FALSE(hung.HungUp());
  EXPECT_TRUE(Ask(hung, hs).empty());
  EXPECT_TRUE(hung.HungUp());
  EXPECT_EQ(hung.NextReadyAt(), UnitEndpoint::kNever);
}

TEST(BootloaderUnitTest, FaultsMatchTheNthOccurrenceAndTheAddress) {
  BootloaderUnit unit(kKindF149);
  // The third erase is refused, and so is the write whose 128-byte block 0x1500..0x157F holds
  // 0x1510, with code 7; the block at 0x1480 does not hold it.
  unit.faults() = FaultSet(ParseFaults("refuse cmd=0x2E nth=3\n"
                                       "refuse cmd=0x28 addr=0x1510 code=7")
                               .faults);
  EXPECT_TRUE(Succeeded(Ask(unit, F149Erase(0x1000))));
  EXPECT_TRUE(Succeeded(Ask(unit, F149Erase(0x1080))));
  EXPECT_FALSE(Succeeded(Ask(unit, F149Erase(0x1100))));
  EXPECT_TRUE(Succeeded(Ask(unit, F149Erase(0x1200))));
  EXPECT_TRUE(Succeeded(Ask(unit, F149Write(0x1480, 0x00))));
  EXPECT_EQ(Ask(unit, F149Write(0x1500, 0x00)), (Bytes{0x80, 0x7F, 0x07}));
  EXPECT_EQ(unit.program()[0x1500], 0xFF);  // refused: not written
}

TEST(BootloaderUnitTest, CorruptFaultKeepsOneWrongByteForAVerifyToFind) {
  BootloaderUnit f149(kKindF149);
  f149.faults() = FaultSet(ParseFaults("corrupt addr=0x1500").faults);
  // Two adjacent blocks, 0x1480 and 0x1500, are both reported as written, yet only the byte at
  // 0x1500 differs.
  for (std::uint16_t a = 0x1480; a <= 0x1500; a += 0x80) {
    EXPECT_TRUE(Succeeded(Ask(f149, F149Write(a, 0x3C))));
  }
  EXPECT_EQ(f149.program()[0x14FF], 0x3C);
  EXPECT_EQ(f149.program()[0x1501], 0x3C);
  EXPECT_NE(f149.program()[0x1500], 0x3C);

  BootloaderUnit f2419(kKindF2419);
  // On the F2419 the address counts within the settings area, which is written whole with one
  // 2051-byte 0x34 frame.
  f2419.faults() =
      FaultSet(ParseFaults("corrupt addr=10 area=settings").faults);
  EXPECT_TRUE(Succeeded(Ask(f2419, Frame(0x34, Bytes(2048, 0xFF), 2051))));
  EXPECT_EQ(f2419.settings()[9], 0xFF);
  EXPECT_NE(f2419.settings()[10], 0xFF);
}

TEST(BootloaderUnitTest, LoadImageAndProgramAreaFollowTheImageLayout) {
  FirmwareImage image;
  // After the 8-byte header, image byte 8 + n is F149 address 0x1000 + n: 0x1000 + 59903 = 0xF9FF,
  // and 59912 = 8 + 0xEA00 starts the settings.
  image[8] = 0x01;          // F149 address 0x1000
  image[8 + 59903] = 0x02;  // 0xF9FF
  image[59912] = 0x03;      // settings byte 0
  BootloaderUnit unit(kKindF149);
  unit.LoadImage(image);
  EXPECT_EQ(unit.program()[0x1000], 0x01);
  EXPECT_EQ(unit.program()[0xF9FF], 0x02);
  EXPECT_EQ(unit.settings()[0], 0x03);
  Bytes area = unit.ProgramArea();
  // ProgramArea must equal the image bytes from offset 8 over its whole length.
  EXPECT_TRUE(std::equal(area.begin(), area.end(), image.data() + 8));
}

}  // namespace
}  // namespace tavlin
