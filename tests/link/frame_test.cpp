/*
 * Pins the frame helpers down byte for byte. BuildFrame writes 0x80, the command and the payload,
 * then a check byte that makes the whole frame sum to 0xFF. FrameCheckByte returns 0xFF minus the
 * low eight bits of a sum. HandshakeSumOk accepts a four-byte reply only when it sums to 0xFF.
 * Among the values tried, StatusOk rejects only 0x00 and 0x7F, and 16-bit numbers are stored
 * little-endian.
 */
#include "link/frame.h"

#include <gtest/gtest.h>

#include <vector>

namespace tavlin {
namespace {

struct WorkedFrame {
  std::vector<std::uint8_t> command_and_payload;
  std::vector<std::uint8_t> frame;
};

TEST(FrameTest, WorkedFramesAreBuiltByteForByte) {
  const WorkedFrame cases[] = {
      {{0x20}, {0x80, 0x20, 0x5F}},
      {{0x22}, {0x80, 0x22, 0x5D}},
      {{0x2A}, {0x80, 0x2A, 0x55}},
      {{0x2A, 0x00, 0x10, 0x00, 0x01},
       {0x80, 0x2A, 0x00, 0x10, 0x00, 0x01, 0x44}},
      {{0x32, 0x80, 0x07, 0x80, 0x00},
       {0x80, 0x32, 0x80, 0x07, 0x80, 0x00, 0x46}},
  };
  for (const auto& c : cases) {
    // Garbage in the buffer must not leak into the frame.
    std::vector<std::uint8_t> buffer(c.frame.size(), 0xEE);
    const auto& cp = c.command_and_payload;
    EXPECT_EQ(BuildFrame(buffer.data(), buffer.size(), cp[0], cp.data() + 1,
                         cp.size() - 1),
              c.frame.size());
    EXPECT_EQ(buffer, c.frame);
    // A whole well-formed frame sums to 0xFF.
    EXPECT_EQ(FrameCheckByte(c.frame.data(), c.frame.size()), 0x00);
  }
}

TEST(FrameTest, CheckByteUsesTheLowEightBitsOfTheSum) {
  const std::uint8_t wraps[] = {0x80, 0xF0, 0x35};  // sum 0x1A5
  // 0x1A5 keeps its low byte 0xA5, and 0xFF - 0xA5 = 0x5A.
  EXPECT_EQ(FrameCheckByte(wraps, 3), 0x5A);
  const std::uint8_t sums_ff[] = {0x80, 0x7F};
  EXPECT_EQ(FrameCheckByte(sums_ff, 2), 0x00);
}

TEST(FrameTest, HandshakeSumAcceptsOnlyAWholeValidReply) {
  // 0x80 + 0x20 + 0x0B + 0x54 = 0xFF. Flipping the low bit of any one byte moves the sum by one,
  // so every altered reply fails.
  std::uint8_t reply[] = {0x80, 0x20, 0x0B, 0x54};
  EXPECT_TRUE(HandshakeSumOk(reply));
  for (int i = 0; i < 4; ++i) {
    std::uint8_t changed[4];
    std::copy(reply, reply + 4, changed);
    changed[i] ^= 0x01;
    EXPECT_FALSE(HandshakeSumOk(changed)) << "byte " << i;
  }
  const std::uint8_t none[4] = {};
  EXPECT_FALSE(HandshakeSumOk(none));
}

TEST(FrameTest, StatusRuleIgnoresEverythingButTheStatusByte) {
  EXPECT_FALSE(StatusOk(0x00));
  EXPECT_FALSE(StatusOk(0x7F));
  EXPECT_TRUE(StatusOk(0x01));
  EXPECT_TRUE(StatusOk(0x80));
  EXPECT_TRUE(StatusOk(0xFF));
}

TEST(FrameTest, LittleEndianNumbers) {
  std::uint8_t at[2];
  // The low byte is stored first: 0xF900 becomes 00 F9.
  PutLe16(at, 0xF900);
  EXPECT_EQ(at[0], 0x00);
  EXPECT_EQ(at[1], 0xF9);
  EXPECT_EQ(GetLe16(at), 0xF900);
}

}  // namespace
}  // namespace tavlin
