/*
 * Tests how the unit's serial port is picked from device listings. ChooseUnitPort matches a
 * case-sensitive name substring in SerialDeviceEntry pairs. ChooseUnitTty matches either the USB
 * product or a by-id name in TtyDeviceEntry triples. Both return "Нет" when nothing matches and
 * the last match otherwise.
 */
#include "settings/find_unit_port.h"

#include <gtest/gtest.h>

namespace tavlin {
namespace {

TEST(ChooseUnitPortTest, MatchesByNameLastOneWins) {
  struct Case {
    const char* what;
    std::vector<SerialDeviceEntry> entries;
    std::string port;
  } cases[] = {
      {"none at all", {}, "Нет"},
      {"no match",
       {{"/dev/ttyS0", ""}, {"/dev/ttyUSB0", "FT232R USB UART"}},
       "Нет"},
      {"case matters", {{"/dev/ttyUSB0", "zarvel usb serial port"}}, "Нет"},
      {"one match among others",
       {{"/dev/ttyS0", ""},
        {"/dev/ttyUSB1", "Zarvel USB Serial Port FT232R"},
        {"/dev/ttyUSB2", "Other"}},
       "/dev/ttyUSB1"},
      {"two matches: the last",
       {{"/dev/ttyUSB0", "Zarvel USB Serial Port"},
        {"/dev/ttyUSB1", "x Zarvel USB Serial Port y"}},
       "/dev/ttyUSB1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseUnitPort(c.entries), c.port) << c.what;
  }
}

TEST(ChooseUnitTtyTest, ByProductOrByIdNameLastOneWins) {
  struct Case {
    const char* what;
    std::vector<TtyDeviceEntry> entries;
    std::string port;
  } cases[] = {
      {"none", {}, "Нет"},
      // The Windows friendly name is not what Linux shows.
      {"Windows name", {{"/dev/ttyUSB0", "Zarvel USB Serial Port", {}}}, "Нет"},
      {"other product",
       {{"/dev/ttyUSB0", "FT232R USB UART", {"usb-FTDI_FT232R-if00"}}},
       "Нет"},
      {"two units: the last",
       {{"/dev/ttyUSB0", "USB Zarvel", {}},
        {"/dev/ttyUSB1", "", {"usb-FTDI_USB_Zarvel_Y-if00-port0"}}},
       "/dev/ttyUSB1"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ChooseUnitTty(c.entries), c.port) << c.what;
  }
}

// The expected result runs from "COM" up to but not including the last character, so "(COM10)"
// gives "COM10"; with no "COM" the result is empty.
TEST(ComPortFromFriendlyNameTest, FromComToTheEndLessTheLastCharacter) {
  EXPECT_EQ(ComPortFromFriendlyName("Zarvel USB Serial Port (COM7)"), "COM7");
  EXPECT_EQ(ComPortFromFriendlyName("Zarvel USB Serial Port (COM10)"), "COM10");
  EXPECT_EQ(ComPortFromFriendlyName("Zarvel USB Serial Port"), "");
}

}  // namespace
}  // namespace tavlin
