// tavlin-cli list on a fake USB bus and a fake sysfs tree laid out as the
// kernel lays out an FTDI bridge: the USB device, its interface, the
// ttyUSB node below it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/cli/cmd_list.h"
#include "app/cli/commands.h"
#include "tests/cli/cli_fixture.h"

namespace tavlin::cli {
namespace {

namespace fs = std::filesystem;

// Fake USB bus that returns a fixed device list and fails the test on any attempt to open a
// bridge, which shows that listing only enumerates.
class ListedBus final : public FtdiUsb {
 public:
  explicit ListedBus(std::vector<FtdiDeviceInfo> devices)
      : devices_(std::move(devices)) {}
  std::vector<FtdiDeviceInfo> List(std::uint16_t vendor_id,
                                   std::uint16_t product_id) override {
    // Listing asks for every device of the vendor: product id 0 stands for any product.
    EXPECT_EQ(vendor_id, kFtdiVendorId);
    EXPECT_EQ(product_id, 0);  // any product id
    return devices_;
  }
  // Fails the test and returns an error code, so a listing that tried to open a bridge would be
  // caught.
  int Open(std::size_t, bool*, std::string*) override {
    ADD_FAILURE() << "list must not take a bridge";
    return -3;
  }
  void Close() override {}
  int BulkIn(std::uint8_t*, int, int, int*) override { return -4; }
  int BulkOut(const std::uint8_t*, int, int, int*) override { return -4; }
  int MaxPacketSize() override { return 64; }
  void Reset() override {}
  void Purge() override {}
  void SetLatencyTimer(std::uint8_t) override {}
  // Returns false, reporting that the latency timer could not be read.
  bool GetLatencyTimer(std::uint8_t*) override { return false; }

 private:
  std::vector<FtdiDeviceInfo> devices_;
};

// A sysfs tree: `port_path`'s USB device with one interface and `tty`
// below it, plus a platform serial port with no USB device above it.
void AddUsbTty(const fs::path& sys, const std::string& port_path,
               const std::string& tty) {
  // The USB device directory sits under a PCI host controller and is named by its port path, such
  // as "1-2.4".
  const fs::path device =
      sys / "devices/pci0000:00/0000:00:1d.0/usb1" / port_path;
  // The interface directory is named "<port>:1.0", and the tty node sits below it.
  const fs::path node = device / (port_path + ":1.0") / tty;
  fs::create_directories(node / "tty" / tty);
  // Vendor id 0403 here matches the vendor code printed in the listing's header.
  std::ofstream(device / "idVendor") << "0403\n";
  std::ofstream(device / "product") << "USB Zarvel\n";
  fs::create_directories(sys / "class/tty");
  // The class/tty entry is a symlink into the device tree, as in a real sysfs.
  fs::create_symlink(node / "tty" / tty, sys / "class/tty" / tty);
  // The tty's "device" link points back up to the interface node, tying the port to its USB
  // device.
  fs::create_symlink(node, node / "tty" / tty / "device");
}

// Builds a bridge entry with readable strings, a fixed serial number, bus 1, and the given product
// id, description, port and availability.
FtdiDeviceInfo Bridge(std::uint16_t pid, const char* description,
                      const char* port_path, FtdiAvailability a) {
  FtdiDeviceInfo d;
  d.vendor_id = kFtdiVendorId;
  d.product_id = pid;
  d.description = description;
  d.serial = "A10K3ZQ1";
  d.strings_read = true;
  d.bus = 1;
  d.port_path = port_path;
  d.availability = a;
  return d;
}

TEST(TavlinCliList, ShowsEveryBridgeOfTheVendorWithItsPorts) {
  testing::TempDir dir;
  const fs::path sys = dir.File("sys");
  AddUsbTty(sys, "1-1", "ttyUSB0");
  AddUsbTty(sys, "1-2.4", "ttyUSB1");
  // ttyS0 is a platform serial port whose device link leads to a non-USB device, so no bridge
  // should claim it.
  fs::create_directories(sys / "devices/platform/serial8250/tty/ttyS0");
  fs::create_symlink(sys / "devices/platform/serial8250/tty/ttyS0",
                     sys / "class/tty/ttyS0");
  fs::create_symlink(sys / "devices/platform/serial8250",
                     sys / "devices/platform/serial8250/tty/ttyS0/device");

  EXPECT_EQ(BridgeSerialPorts(sys, "1-1"),
            std::vector<std::string>{"/dev/ttyUSB0"});
  EXPECT_EQ(BridgeSerialPorts(sys, "1-2.4"),
            std::vector<std::string>{"/dev/ttyUSB1"});
  // "1-2" is a prefix of "1-2.4" but a different port, so it must match no tty.
  EXPECT_TRUE(BridgeSerialPorts(sys, "1-2").empty());

  // Has no description or serial set, and the listing shows "-" for its serial and a note in place
  // of a description.
  FtdiDeviceInfo unreadable;
  unreadable.vendor_id = kFtdiVendorId;
  unreadable.product_id = 0x6015;
  unreadable.bus = 1;
  unreadable.port_path = "1-3";
  unreadable.availability = FtdiAvailability::kAccessDenied;
  ListedBus bus(
      {Bridge(0xE0D0, "USB Zarvel", "1-1", FtdiAvailability::kKernelDriver),
       Bridge(0x6001, "FT232R USB UART", "1-2.4", FtdiAvailability::kBusy),
       unreadable});
  std::ostringstream out;
  // The third argument is the unit's settings port, printed as the final line.
  EXPECT_EQ(RunList(&bus, sys, "/dev/ttyUSB0", out), kExitOk);
  // Only the bridge with product id e0d0 and description "USB Zarvel" is marked as the unit's
  // bridge. kKernelDriver reads as openable with the serial driver detached, kBusy and
  // kAccessDenied as not openable, and each tty appears under its bridge.
  EXPECT_EQ(out.str(),
            "USB-мосты (код производителя 0403):\n"
            "  0403:e0d0  \"USB Zarvel\"  - мост БОИ\n"
            "    серийный номер: A10K3ZQ1\n"
            "    шина 1, порт 1-1\n"
            "    открытие: возможно (драйвер последовательного порта "
            "отключается на время работы)\n"
            "    последовательные порты: /dev/ttyUSB0\n"
            "  0403:6001  \"FT232R USB UART\"\n"
            "    серийный номер: A10K3ZQ1\n"
            "    шина 1, порт 1-2.4\n"
            "    открытие: невозможно: мост занят другой программой\n"
            "    последовательные порты: /dev/ttyUSB1\n"
            "  0403:6015  описание не прочитано (нет доступа к устройству)\n"
            "    серийный номер: -\n"
            "    шина 1, порт 1-3\n"
            "    открытие: невозможно: нет прав доступа к устройству USB "
            "(нужно правило udev)\n"
            "    последовательные порты: -\n"
            "Порт настроек БОИ: /dev/ttyUSB0\n");
}

TEST(TavlinCliList, NoBridgeMeansExitThree) {
  std::ostringstream out;
  ListedBus empty({});
  // An empty bus exits with kExitNoUnit and prints the not-found line, and the settings port text
  // is still printed as given.
  EXPECT_EQ(RunList(&empty, "/nonexistent", "Нет", out), kExitNoUnit);
  EXPECT_EQ(out.str(),
            "USB-мосты с кодом производителя 0403 не найдены.\n"
            "Порт настроек БОИ: Нет\n");
  std::ostringstream no_usb;
  // A null bus, meaning no USB access, also exits with kExitNoUnit; its output is not checked.
  EXPECT_EQ(RunList(nullptr, "/nonexistent", "Нет", no_usb), kExitNoUnit);

  // The built program on this machine: no bridge is plugged in here.
  const std::string command =
      std::string(TAVLIN_BIN_DIR) + "/tavlin-cli list 2>&1";
  // Runs the built program with stderr merged into the pipe. The test machine must have no bridge
  // attached for the expected code 3.
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buf[1024];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) output.append(buf, n);
  const int status = ::pclose(pipe);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kExitNoUnit) << output;
  EXPECT_NE(output.find("не найдены"), std::string::npos) << output;
}

}  // namespace
}  // namespace tavlin::cli
