#include "link/ftdi_bridge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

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

// Without rights to the bridge the operator is told how to get them: the
// installed rule and how to apply it when the package put it in place, the
// rule to write by hand (the bridge only, not every device of its maker)
// otherwise.
TEST(FtdiBridgeTest, AccessAdviceNamesTheInstalledRuleOrTheManualOne) {
  const std::string reload =
      "udevadm control --reload-rules && udevadm trigger";
  const std::filesystem::path rule =
      std::filesystem::temp_directory_path() /
      ("60-tavlin-" + std::to_string(::getpid()) + ".rules");
  std::ofstream(rule) << "# rule\n";
  const std::string installed = UsbAccessAdvice(rule.string());
  std::filesystem::remove(rule);
  EXPECT_EQ(installed,
            "Нет доступа к USB-мосту БОИ. Правило udev установлено (" +
                rule.string() + "): выполните \"" + reload +
                "\" и переподключите БОИ; без входа в систему за этим "
                "компьютером нужна группа plugdev.");

  const std::string manual = UsbAccessAdvice(rule.string());
  EXPECT_EQ(manual, UsbAccessAdvice(""));
  for (const char* part :
       {"/etc/udev/rules.d/60-tavlin.rules", "ATTRS{idVendor}==\"0403\"",
        "ATTRS{product}==\"USB Zarvel\"", "GROUP=\"plugdev\"",
        "TAG+=\"uaccess\"", reload.c_str()}) {
    EXPECT_NE(manual.find(part), std::string::npos) << part;
  }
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
