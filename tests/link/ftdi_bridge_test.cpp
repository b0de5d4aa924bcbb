#include "link/ftdi_bridge.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <deque>
#include <vector>

#include "link/bridge_factory.h"

namespace tavlin {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One bulk IN transfer as the fake bus ends it: a libusb result, the raw
// bytes it brought (status pairs included) and how long it took.
struct InTransfer {
  int result = 0;
  Bytes raw;
  std::uint32_t takes_ms = 1;
};

// A raw IN transfer of packets of 64 bytes: each starts with the status
// pair 0x31 0x60, as an FT232R sends them.
Bytes Packets(const Bytes& payload) {
  Bytes raw;
  for (std::size_t at = 0; at == 0 || at < payload.size(); at += 62) {
    raw.push_back(0x31);
    raw.push_back(0x60);
    const std::size_t end = std::min(payload.size(), at + 62);
    raw.insert(raw.end(), payload.begin() + static_cast<long>(at),
               payload.begin() + static_cast<long>(end));
  }
  return raw;
}

// What the fake bus shows and what the backend did to it. Shared by every
// FtdiUsb the backend makes, as the bus is.
struct FakeBus {
  explicit FakeBus(VirtualClock& c) : clock(c) {}
  VirtualClock& clock;
  std::vector<FtdiDeviceInfo> devices;
  int open_result = 0;
  bool open_denied = false;
  std::deque<InTransfer> in;  // then NAKs until the time-out
  int out_result = 0;
  Bytes written;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> listed;
  int opened = -1;
  bool closed = false;
};

class FakeUsb final : public FtdiUsb {
 public:
  explicit FakeUsb(FakeBus& bus) : bus_(bus) {}
  std::vector<FtdiDeviceInfo> List(std::uint16_t vendor_id,
                                   std::uint16_t product_id) override {
    bus_.listed.emplace_back(vendor_id, product_id);
    return bus_.devices;
  }
  int Open(std::size_t index, bool* access_denied, std::string*) override {
    *access_denied = bus_.open_denied;
    if (bus_.open_result == 0) bus_.opened = static_cast<int>(index);
    return bus_.open_result;
  }
  void Close() override { bus_.closed = true; }
  int BulkIn(std::uint8_t* buffer, int size, int timeout_ms,
             int* transferred) override {
    if (bus_.in.empty()) {  // the chip NAKs: nothing until the time-out
      bus_.clock.Advance(static_cast<std::uint64_t>(timeout_ms));
      *transferred = 0;
      return kUsbErrorTimeout;
    }
    InTransfer t = bus_.in.front();
    bus_.in.pop_front();
    EXPECT_LE(t.raw.size(), static_cast<std::size_t>(size));
    std::copy(t.raw.begin(), t.raw.end(), buffer);
    *transferred = static_cast<int>(t.raw.size());
    bus_.clock.Advance(t.takes_ms);
    return t.result;
  }
  int BulkOut(const std::uint8_t* data, int size, int,
              int* transferred) override {
    *transferred = bus_.out_result == 0 ? size : 0;
    if (bus_.out_result == 0)
      bus_.written.insert(bus_.written.end(), data, data + size);
    return bus_.out_result;
  }
  int MaxPacketSize() override { return 64; }
  void Reset() override {}
  void Purge() override {}
  void SetLatencyTimer(std::uint8_t) override {}
  bool GetLatencyTimer(std::uint8_t* ms) override {
    *ms = 16;
    return true;
  }

 private:
  FakeBus& bus_;
};

FtdiDeviceInfo Device(std::uint16_t product_id, const char* description) {
  FtdiDeviceInfo d;
  d.vendor_id = kFtdiVendorId;
  d.product_id = product_id;
  d.description = description;
  d.strings_read = true;
  d.availability = FtdiAvailability::kKernelDriver;
  return d;
}

FtdiDeviceInfo Unreadable(FtdiAvailability why) {
  FtdiDeviceInfo d;
  d.vendor_id = kFtdiVendorId;
  d.product_id = 0x6001;
  d.availability = why;
  return d;
}

// The backend on the fake bus, opened on "USB Zarvel" at 0403:6001.
class FtdiOnFakeBus : public ::testing::Test {
 protected:
  FtdiOnFakeBus() {
    bus_.devices = {Device(0x6001, "USB Zarvel")};
    bridge_ = Factory("usb").Create();
  }
  FtdiBridgeFactory Factory(const std::string& spec) {
    FtdiSelector selector;
    EXPECT_TRUE(ParseUsbBridgeSpec(spec, &selector)) << spec;
    return FtdiBridgeFactory(clock_, selector, spec, [this] {
      return std::make_unique<FakeUsb>(bus_);
    });
  }
  void Open() {
    ASSERT_TRUE(bridge_->OpenByDescription(kBridgeDescription).ok());
    bridge_->SetTimeouts(1000, 1000);
  }
  Bytes Read(std::size_t count) {
    Bytes out(count);
    out.resize(bridge_->Read(out.data(), count));
    return out;
  }

  VirtualClock clock_;
  FakeBus bus_{clock_};
  std::unique_ptr<Bridge> bridge_;
};

// The bridge is looked for among every device of the vendor, whatever its
// product id; `usb:VID:PID` and `usb:desc=TEXT` choose by ids or by another
// description.
TEST_F(FtdiOnFakeBus, FindsTheBridgeAmongEveryDeviceOfTheVendor) {
  const std::vector<FtdiDeviceInfo> bus = {
      Device(0x6015, "FT230X Basic UART"),
      Unreadable(FtdiAvailability::kAccessDenied),
      Device(0x6001, "QEMU USB SERIAL"),
      Device(0xE0D0, "USB Zarvel"),
  };
  struct Case {
    std::string spec;
    std::vector<FtdiDeviceInfo> devices;
    std::uint16_t listed_product;
    BridgeOpenStatus status;
    int opened;
  } cases[] = {
      {"usb", bus, 0, BridgeOpenStatus::kOk, 3},
      {"usb:desc=QEMU USB SERIAL", bus, 0, BridgeOpenStatus::kOk, 2},
      {"usb:0403:6015", {bus[0]}, 0x6015, BridgeOpenStatus::kOk, 0},
      // Nothing matches, but one device could not be read: it may be ours.
      {"usb", {bus[0], bus[1]}, 0, BridgeOpenStatus::kAccessDenied, -1},
      {"usb", {bus[0], bus[2]}, 0, BridgeOpenStatus::kNotFound, -1},
      {"usb", {}, 0, BridgeOpenStatus::kNotFound, -1},
      {"usb:desc=USB",
       {bus[0], bus[2], bus[3]},
       0,
       BridgeOpenStatus::kNotFound,
       -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    bus_.devices = c.devices;
    bus_.listed.clear();
    bus_.opened = -1;
    auto bridge = Factory(c.spec).Create();
    const BridgeOpenResult r = bridge->OpenByDescription(kBridgeDescription);
    EXPECT_EQ(r.status, c.status) << r.detail;
    EXPECT_EQ(bridge->IsOpen(), c.status == BridgeOpenStatus::kOk);
    ASSERT_EQ(bus_.listed.size(), 1u);
    EXPECT_EQ(bus_.listed[0].first, kFtdiVendorId);
    EXPECT_EQ(bus_.listed[0].second, c.listed_product);
    EXPECT_EQ(bus_.opened, c.opened);
  }
}

TEST_F(FtdiOnFakeBus, AnOpenThatFailsSaysWhy) {
  bus_.open_result = -5;  // someone else claimed the interface
  BridgeOpenResult r = bridge_->OpenByDescription(kBridgeDescription);
  EXPECT_EQ(r.detail, "Мост БОИ занят другим подключением.");
  EXPECT_FALSE(bridge_->IsOpen());
  bus_.open_denied = true;
  r = bridge_->OpenByDescription(kBridgeDescription);
  EXPECT_EQ(r.status, BridgeOpenStatus::kAccessDenied);
  EXPECT_NE(r.detail.find("plugdev"), std::string::npos);
}

// A transfer that brought bytes and then timed out keeps its bytes: the
// reply "80 26 00" split over two transfers arrives whole.
TEST_F(FtdiOnFakeBus, ATransferThatTimesOutAfterDataKeepsItsBytes) {
  Open();
  bus_.in = {{0, Packets({0x80})},
             {kUsbErrorTimeout, Packets({0x26, 0x00}), 50}};
  EXPECT_EQ(Read(3), (Bytes{0x80, 0x26, 0x00}));

  // The same when the one transfer that brought everything timed out.
  bus_.in = {{kUsbErrorTimeout, Packets({0x80, 0x26, 0x00}), 50}};
  EXPECT_EQ(Read(3), (Bytes{0x80, 0x26, 0x00}));

  // Bytes beyond the read's count wait for the next read; the status pair
  // of every packet is dropped, payload of several packets kept in order.
  Bytes long_reply(130);
  for (std::size_t i = 0; i < long_reply.size(); ++i) {
    long_reply[i] = static_cast<std::uint8_t>(i);
  }
  bus_.in = {{kUsbErrorTimeout, Packets(long_reply), 50}};
  EXPECT_EQ(bridge_->BytesWaiting(), 130u);
  EXPECT_EQ(Read(100), Bytes(long_reply.begin(), long_reply.begin() + 100));
  EXPECT_EQ(Read(30), Bytes(long_reply.begin() + 100, long_reply.end()));
}

// A chip that NAKs (nothing to send) is "nothing yet": the read waits its
// whole time-out and returns what came, and the link goes on.
TEST_F(FtdiOnFakeBus, NaksAreNothingYetNotAHangUp) {
  Open();
  const std::uint64_t start = clock_.NowMs();
  EXPECT_EQ(Read(3), Bytes{});
  EXPECT_GE(clock_.NowMs() - start, 1000u);
  EXPECT_LE(clock_.NowMs() - start, 1050u);
  EXPECT_EQ(bridge_->BytesWaiting(), 0u);

  // Status pairs alone (a real chip's answer every latency period) count
  // as nothing too, and cost the read its time-out, not more.
  bus_.in.assign(3, {0, Packets({}), 16});
  bus_.in.push_back({0, Packets({0x80, 0x26})});
  EXPECT_EQ(Read(2), (Bytes{0x80, 0x26}));
  EXPECT_TRUE(bridge_->IsOpen());

  // Data that comes late in the read still counts.
  bus_.in = {{kUsbErrorTimeout, {}, 50},
             {kUsbErrorTimeout, {}, 50},
             {0, Packets({0x01})}};
  EXPECT_EQ(Read(1), Bytes{0x01});
  const Bytes frame = {0x01, 0x02, 0x03};
  EXPECT_EQ(bridge_->Write(frame.data(), frame.size()), 3u);
  EXPECT_EQ(bus_.written, frame);
}

// Only a disconnection ends the session: the read returns what it had at
// once, and nothing more is asked of the vanished device.
TEST_F(FtdiOnFakeBus, OnlyADisconnectionIsAHangUp) {
  for (int gone : {kUsbErrorNoDevice, kUsbErrorIo, kUsbErrorPipe}) {
    SCOPED_TRACE(gone);
    bridge_ = Factory("usb").Create();
    Open();
    bus_.in = {{0, Packets({0x80})}, {gone, Packets({0x26}), 1}};
    const std::uint64_t start = clock_.NowMs();
    EXPECT_EQ(Read(3), (Bytes{0x80, 0x26}));
    EXPECT_LT(clock_.NowMs() - start, 10u);
    bus_.in = {{0, Packets({0x01})}};
    EXPECT_EQ(Read(1), Bytes{});
    EXPECT_EQ(bridge_->BytesWaiting(), 0u);
    EXPECT_EQ(bus_.in.size(), 1u);  // never asked
    bus_.in.clear();
    bridge_->Close();
  }
  EXPECT_TRUE(UsbResultIsHangUp(kUsbErrorNoDevice));
  for (int not_gone :
       {0, kUsbErrorTimeout, kUsbErrorOverflow, kUsbErrorInterrupted}) {
    EXPECT_FALSE(UsbResultIsHangUp(not_gone)) << not_gone;
  }

  // A write that finds the device gone ends the session too.
  bridge_ = Factory("usb").Create();
  Open();
  bus_.out_result = kUsbErrorNoDevice;
  const Bytes frame = {0x01, 0x02};
  EXPECT_EQ(bridge_->Write(frame.data(), frame.size()), 0u);
  bus_.in = {{0, Packets({0x01})}};
  EXPECT_EQ(Read(1), Bytes{});
  bridge_->Close();
  EXPECT_TRUE(bus_.closed);
  EXPECT_FALSE(bridge_->IsOpen());
}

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
