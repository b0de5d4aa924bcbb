/*
 * Tests the FT232R model from the USB side. Control answers vendor requests with the bytes to
 * return, or std::nullopt where the model rejects them. FromSerial queues the unit's bytes, and
 * TakeInPackets(now) hands them out as packets that each begin with two status bytes.
 * NextInAt(now) tells when the next packet is due, following the latency timer.
 */
#include "emulator/ft232r_model.h"

#include <gtest/gtest.h>

namespace tavlin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// These are USB bmRequestType values for vendor requests: 0x40 goes host to device, and 0xC0 goes
// device to host.
constexpr std::uint8_t kVendorOut = 0x40;
constexpr std::uint8_t kVendorIn = 0xC0;

// The requests libftdi1 and ftdi_sio send, and what the chip answers.
TEST(Ft232rModel, VendorRequests) {
  // One chip serves every case, so state carries over: the latency set to 2 is read back as 2, and
  // the baud divisor stays stored.
  Ft232rModel chip;
  struct Case {
    std::uint8_t type, request;
    std::uint16_t value, index, length;
    std::optional<Bytes> reply;
  } cases[] = {
      {kVendorOut, kFtReset, 0, 1, 0, Bytes{}},
      {kVendorOut, kFtModemCtrl, 0x0303, 1, 0, Bytes{}},
      {kVendorOut, kFtSetFlowCtrl, 0, 1, 0, Bytes{}},
      {kVendorOut, kFtSetBaudRate, 0x4138, 0, 0, Bytes{}},  // 9600 Bd
      {kVendorOut, kFtSetData, 8, 1, 0, Bytes{}},
      {kVendorIn, kFtGetModemStatus, 0, 1, 2, Bytes{0x31, 0x60}},
      {kVendorIn, kFtGetLatencyTimer, 0, 1, 1, Bytes{16}},
      {kVendorOut, kFtSetLatencyTimer, 2, 1, 0, Bytes{}},
      {kVendorIn, kFtGetLatencyTimer, 0, 1, 1, Bytes{2}},
      {kVendorIn, kFtReadEeprom, 0, 0, 2, Bytes{0xFF, 0xFF}},
      {kVendorIn, kFtGetModemStatus, 0, 1, 1, Bytes{0x31}},    // cut to length
      {kVendorIn, kFtSetLatencyTimer, 2, 1, 1, std::nullopt},  // wrong way
      {kVendorOut, 0x42, 0, 0, 0, std::nullopt},               // unknown
      {0x00, kFtReset, 0, 0, 0, std::nullopt},                 // standard
  };
  // The cases run in order, since later ones depend on earlier settings.
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.request));
    EXPECT_EQ(chip.Control(c.type, c.request, c.value, c.index, c.length),
              c.reply);
  }
  // The divisor is kept exactly as sent in wValue.
  EXPECT_EQ(chip.baud_divisor(), 0x4138u);
}

// Builds n bytes counting up from `first` and wrapping past 255.
Bytes Payload(std::size_t n, std::uint8_t first = 0) {
  Bytes b(n);
  for (std::size_t i = 0; i < n; ++i)
    b[i] = static_cast<std::uint8_t>(first + i);
  return b;
}

// Short replies wait for the latency timer; 62 bytes go at once; every
// packet starts with the status pair; a purge drops what waits.
TEST(Ft232rModel, PacketsFollowTheLatencyTimer) {
  Ft232rModel chip;
  // The latency timer starts at 16 ms, so at 16 a packet holding only the status pair goes out.
  EXPECT_EQ(chip.TakeInPackets(16), (Bytes{0x31, 0x60}));  // nothing: status
  const Bytes reply = {0x80, 0x26, 0x00};
  chip.FromSerial(reply.data(), reply.size());
  EXPECT_TRUE(chip.TakeInPackets(20).empty());
  // The next packet is due 16 ms after the last one: 16 + 16 = 32.
  EXPECT_EQ(chip.NextInAt(20), 32u);
  EXPECT_EQ(chip.TakeInPackets(32), (Bytes{0x31, 0x60, 0x80, 0x26, 0x00}));

  const Bytes block = Payload(130);
  chip.FromSerial(block.data(), block.size());
  // 130 bytes fill at least one whole packet, and a full packet is due at once.
  EXPECT_EQ(chip.NextInAt(33), 33u);
  // Each 64-byte packet holds 2 status bytes and 62 data bytes: 2 × 62 = 124 bytes go out, and 130
  // − 124 = 6 wait.
  Bytes two = chip.TakeInPackets(33);  // two full packets, 6 bytes wait
  ASSERT_EQ(two.size(), 128u);
  EXPECT_EQ(Bytes(two.begin(), two.begin() + 2), (Bytes{0x31, 0x60}));
  EXPECT_EQ(Bytes(two.begin() + 2, two.begin() + 64), Payload(62));
  EXPECT_EQ(Bytes(two.begin() + 66, two.end()), Payload(62, 62));
  EXPECT_EQ(chip.waiting(), 6u);
  // At 33 + 16 = 49 the six waiting bytes go out behind the status pair: 8 bytes.
  EXPECT_EQ(chip.TakeInPackets(49).size(), 8u);

  chip.Control(kVendorOut, kFtSetLatencyTimer, 2, 1, 0);
  chip.FromSerial(reply.data(), reply.size());
  // With the latency at 2, the packet after the one at 49 is due at 51.
  EXPECT_EQ(chip.NextInAt(50), 51u);
  // A reset with value 1 purges the bytes waiting to go to the host.
  chip.Control(kVendorOut, kFtReset, 1, 1, 0);  // purge
  EXPECT_EQ(chip.waiting(), 0u);
}

}  // namespace
}  // namespace tavlin
