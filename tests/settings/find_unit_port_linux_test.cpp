// The Linux listing of ttys, over a sysfs tree built in a temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "settings/find_unit_port.h"

namespace tavlin {
namespace {

namespace fs = std::filesystem;

// A copy of the sysfs and /dev/serial/by-id layout of a real machine with
// USB serial converters, in a temporary folder.
class FakeSysfs {
 public:
  FakeSysfs() {
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("tavlin-sysfs-" + std::to_string(::getpid()) + "-" +
             std::to_string(rd()));
    fs::create_directories(root_ / "sys/class/tty");
    fs::create_directories(root_ / "dev/serial/by-id");
  }
  ~FakeSysfs() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  // An FTDI converter on USB port `port` of the first controller: the USB
  // device (ids, strings), its interface 1.0, and the usb-serial device
  // `tty` with its tty class folder, linked from class/tty as the kernel
  // links them.
  void UsbTty(const std::string& port, const std::string& tty,
              const std::string& product) {
    const fs::path usb = root_ / "sys/devices/pci0000:00/0000:00:14.0/usb1";
    Write(usb / "idVendor", "1d6b");  // the root hub has ids too
    Write(usb / "product", "xHCI Host Controller");
    const fs::path device = usb / port;
    Write(device / "idVendor", "0403");
    Write(device / "idProduct", "6001");
    Write(device / "manufacturer", "FTDI");
    Write(device / "product", product);
    Write(device / "serial", "A9ZX" + port);
    const fs::path interface = device / (port + ":1.0");
    Write(interface / "bInterfaceNumber", "00");
    Write(interface / "interface", product);
    const fs::path serial = interface / tty;
    const fs::path class_dir = serial / "tty" / tty;
    Write(class_dir / "dev", "188:0");
    fs::create_directory_symlink("../../../" + tty, class_dir / "device");
    fs::create_directory_symlink(
        fs::relative(class_dir, root_ / "sys/class/tty"),
        root_ / "sys/class/tty" / tty);
  }
  // A built-in serial port (a platform device, no USB above it).
  void PlatformTty(const std::string& tty) {
    const fs::path platform = root_ / "sys/devices/platform/serial8250";
    const fs::path class_dir = platform / "tty" / tty;
    Write(class_dir / "dev", "4:64");
    fs::create_directory_symlink("../../../serial8250", class_dir / "device");
    fs::create_directory_symlink(
        fs::relative(class_dir, root_ / "sys/class/tty"),
        root_ / "sys/class/tty" / tty);
  }
  // A pseudo-terminal master: no device behind it.
  void VirtualTty(const std::string& tty) {
    const fs::path class_dir = root_ / "sys/devices/virtual/tty" / tty;
    Write(class_dir / "dev", "5:2");
    fs::create_directory_symlink(
        fs::relative(class_dir, root_ / "sys/class/tty"),
        root_ / "sys/class/tty" / tty);
  }
  void ById(const std::string& name, const std::string& tty) {
    fs::create_symlink("../../" + tty, root_ / "dev/serial/by-id" / name);
  }

  std::string sys() const { return (root_ / "sys").string(); }
  std::string by_id() const { return (root_ / "dev/serial/by-id").string(); }

 private:
  static void Write(const fs::path& file, const std::string& line) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << line << "\n";
  }
  fs::path root_;
};

TEST(ListTtyDevicesTest, ReadsTheProductAboveEachTtyAndItsByIdNames) {
  FakeSysfs sysfs;
  sysfs.UsbTty("1-2", "ttyUSB0", "USB Zarvel");
  sysfs.UsbTty("1-3", "ttyUSB1", "FT232R USB UART");
  sysfs.PlatformTty("ttyS0");
  sysfs.VirtualTty("ptmx");
  sysfs.ById("usb-FTDI_USB_Zarvel_A9ZX1-2-if00-port0", "ttyUSB0");
  sysfs.ById("usb-FTDI_FT232R_USB_UART_A9ZX1-3-if00-port0", "ttyUSB1");
  const std::vector<TtyDeviceEntry> entries =
      ListTtyDevices(sysfs.sys(), sysfs.by_id());
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].device, "/dev/ttyS0");
  EXPECT_EQ(entries[0].usb_product, "");
  EXPECT_TRUE(entries[0].by_id.empty());
  EXPECT_EQ(entries[1].device, "/dev/ttyUSB0");
  EXPECT_EQ(entries[1].usb_product, "USB Zarvel");
  EXPECT_EQ(entries[1].by_id,
            std::vector<std::string>{"usb-FTDI_USB_Zarvel_A9ZX1-2-if00-port0"});
  EXPECT_EQ(entries[2].device, "/dev/ttyUSB1");
  EXPECT_EQ(entries[2].usb_product, "FT232R USB UART");
  EXPECT_EQ(ChooseUnitTty(entries), "/dev/ttyUSB0");
}

TEST(ListTtyDevicesTest, TheUnitIsFoundBySysfsOrByIdAlone) {
  FakeSysfs only_sysfs;  // no udev names at all
  only_sysfs.UsbTty("1-1", "ttyUSB3", "USB Zarvel");
  only_sysfs.UsbTty("1-4", "ttyUSB0", "Other");
  EXPECT_EQ(ChooseUnitTty(ListTtyDevices(only_sysfs.sys(), "/nonexistent")),
            "/dev/ttyUSB3");

  FakeSysfs only_by_id;  // the by-id name alone is enough
  only_by_id.ById("usb-FTDI_USB_Zarvel_X1-if00-port0", "ttyUSB5");
  EXPECT_EQ(ChooseUnitTty(ListTtyDevices(only_by_id.sys(), only_by_id.by_id())),
            "/dev/ttyUSB5");
}

}  // namespace
}  // namespace tavlin
