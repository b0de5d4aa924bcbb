#include "link/ftdi_bridge.h"

#include <gtest/gtest.h>

namespace tavlin {
namespace {

TEST(FtdiBridgeTest, DescriptionMustMatchExactly) {
  EXPECT_TRUE(FtdiDescriptionMatches("USB Zarvel", kBridgeDescription));
  for (const char* other : {"USB Zarvel ", "usb zarvel", "USB Zarvel2",
                            "FT232R USB UART", "", "USB"}) {
    EXPECT_FALSE(FtdiDescriptionMatches(other, kBridgeDescription)) << other;
  }
}

TEST(FtdiBridgeTest, OpenFailuresTellTheOperatorWhatToDo) {
  BridgeOpenResult denied = FtdiOpenFailure(-4, true, "libusb_open() failed");
  EXPECT_EQ(denied.status, BridgeOpenStatus::kAccessDenied);
  EXPECT_NE(denied.detail.find("0403"), std::string::npos);
  EXPECT_NE(denied.detail.find("plugdev"), std::string::npos);

  EXPECT_EQ(FtdiOpenFailure(-5, false, "").status,
            BridgeOpenStatus::kAccessDenied);  // claimed by someone else

  BridgeOpenResult other = FtdiOpenFailure(-7, false, "set baudrate failed");
  EXPECT_EQ(other.status, BridgeOpenStatus::kError);
  EXPECT_EQ(other.detail,
            "Ошибка открытия USB-моста БОИ: -7 (set baudrate failed)");

  EXPECT_EQ(FtdiNothingOpened(false).status, BridgeOpenStatus::kNotFound);
  EXPECT_EQ(FtdiNothingOpened(true).status, BridgeOpenStatus::kAccessDenied);
}

// On a machine without the unit (the build machines have no USB device and
// no rights to USB at all) the real backend reports "no unit" and holds
// nothing.
TEST(FtdiBridgeTest, NoDeviceMeansNotFound) {
  VirtualClock clock;
  FtdiBridgeFactory factory(clock);
  auto bridge = factory.Create();
  BridgeOpenResult r = bridge->OpenByDescription(kBridgeDescription);
  EXPECT_EQ(r.status, BridgeOpenStatus::kNotFound) << r.detail;
  EXPECT_FALSE(bridge->IsOpen());
  std::uint8_t buffer[4] = {};
  EXPECT_EQ(bridge->Read(buffer, 4), 0u);
  EXPECT_EQ(bridge->BytesWaiting(), 0u);
  bridge->Close();
}

}  // namespace
}  // namespace tavlin
