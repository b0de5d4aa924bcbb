#include "link/ftdi_bridge.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

#include "link/link_texts.h"
#include "packaging/installed_paths.h"

namespace tavlin {
namespace {

// ftdi_usb_open_dev: the interface could not be claimed.
constexpr int kFtdiClaimFailed = -5;
// One bulk read waits at most this long, so a read's own time-out is kept
// to within a few milliseconds; the chip's latency timer bounds it anyway.
constexpr std::uint32_t kUsbReadSliceMs = 50;
// How long a look for waiting bytes may wait for the next packet.
constexpr std::uint32_t kUsbPollSliceMs = 10;
// One bulk IN transfer: a whole number of packets of any speed.
constexpr int kReadChunk = 4096;
constexpr int kStatusBytes = 2;

class FtdiBridge final : public Bridge {
 public:
  FtdiBridge(Clock& clock, const FtdiSelector& selector,
             const FtdiUsbMaker& make_usb)
      : clock_(clock), selector_(selector), make_usb_(make_usb) {}
  ~FtdiBridge() override { Close(); }

  BridgeOpenResult OpenByDescription(const std::string& description) override {
    if (open_) return {BridgeOpenStatus::kOk, ""};
    usb_ = make_usb_();
    if (!usb_) return FtdiNothingOpened(false);  // no USB at all
    const std::string& wanted =
        selector_.description.empty() ? description : selector_.description;
    const std::vector<FtdiDeviceInfo> devices =
        usb_->List(selector_.vendor_id, selector_.product_id);
    bool denied = false;
    bool decided = false;
    BridgeOpenResult result = FtdiNothingOpened(false);
    for (std::size_t i = 0; i < devices.size() && !decided; ++i) {
      const FtdiDeviceInfo& dev = devices[i];
      if (!selector_.any_description) {
        if (!dev.strings_read) {
          // Unreadable for lack of rights: it may be ours.
          denied =
              denied || dev.availability == FtdiAvailability::kAccessDenied;
          continue;
        }
        if (!FtdiDescriptionMatches(dev.description, wanted)) continue;
      }
      bool access_denied = false;
      std::string text;
      const int rc = usb_->Open(i, &access_denied, &text);
      if (rc == 0) {
        result = {BridgeOpenStatus::kOk, ""};
        open_ = true;
      } else {
        result = FtdiOpenFailure(rc, access_denied, text);
      }
      decided = true;
    }
    if (!decided) result = FtdiNothingOpened(denied);
    if (!open_) {
      usb_.reset();
      return result;
    }
    gone_ = false;
    rx_.clear();
    return result;
  }

  void ResetDevice() override {
    if (Usable()) usb_->Reset();
  }
  void Purge() override {
    if (!open_) return;
    if (!gone_) usb_->Purge();
    rx_.clear();
  }
  void SetLatencyTimer(std::uint8_t ms) override {
    if (Usable()) usb_->SetLatencyTimer(ms);
  }
  std::uint8_t GetLatencyTimer() override {
    std::uint8_t ms = 0;
    if (Usable() && !usb_->GetLatencyTimer(&ms)) ms = 0;
    return ms;
  }
  void SetTimeouts(std::uint32_t read_ms, std::uint32_t write_ms) override {
    read_timeout_ms_ = read_ms;
    write_timeout_ms_ = write_ms;
  }

  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    std::size_t sent = 0;
    while (Usable() && sent < count) {
      const int size =
          static_cast<int>(std::min<std::size_t>(count - sent, kReadChunk));
      int done = 0;
      const int rc = usb_->BulkOut(data + sent, size,
                                   static_cast<int>(write_timeout_ms_), &done);
      sent += static_cast<std::size_t>(std::max(done, 0));
      if (UsbResultIsHangUp(rc)) gone_ = true;
      if (rc != 0) break;  // a time-out: the chip takes nothing more
    }
    return sent;
  }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    if (!open_) return 0;
    std::size_t got = TakeBuffered(buffer, count);
    const std::uint64_t deadline = clock_.NowMs() + read_timeout_ms_;
    while (got < count && !gone_) {
      const std::uint64_t now = clock_.NowMs();
      if (now >= deadline) break;
      Pull(static_cast<std::uint32_t>(
          std::min<std::uint64_t>(deadline - now, kUsbReadSliceMs)));
      got += TakeBuffered(buffer + got, count - got);
    }
    return got;
  }

  // The chip keeps no count of waiting bytes that we could ask for: pull
  // what has arrived into a buffer of our own and report its size.
  std::size_t BytesWaiting() override {
    if (!open_) return 0;
    if (rx_.empty() && !gone_) Pull(kUsbPollSliceMs);
    return rx_.size();
  }

  void Close() override {
    if (usb_) usb_->Close();
    usb_.reset();
    open_ = false;
    gone_ = false;
    rx_.clear();
  }
  bool IsOpen() const override { return open_; }

 private:
  bool Usable() const { return open_ && !gone_; }

  // One bulk IN transfer of at most `wait_ms`. Every byte it brought is
  // kept, whatever ended it; each packet's two status bytes are dropped.
  // Only a disconnection ends the session; a time-out means "nothing yet".
  void Pull(std::uint32_t wait_ms) {
    std::uint8_t chunk[kReadChunk];
    int transferred = 0;
    const std::uint64_t before = clock_.NowMs();
    const int rc =
        usb_->BulkIn(chunk, kReadChunk, static_cast<int>(std::max(wait_ms, 1u)),
                     &transferred);
    const int packet = std::max(usb_->MaxPacketSize(), kStatusBytes + 1);
    const int total = std::clamp(transferred, 0, kReadChunk);
    for (int at = 0; at < total; at += packet) {
      const int end = std::min(at + packet, total);
      if (end - at > kStatusBytes) {
        rx_.insert(rx_.end(), chunk + at + kStatusBytes, chunk + end);
      }
    }
    if (UsbResultIsHangUp(rc)) {
      gone_ = true;
    } else if (clock_.NowMs() == before) {
      // Status bytes only and at once (the chip answers every latency
      // period): let time pass so the read's deadline comes.
      clock_.SleepMs(1);
    }
  }

  std::size_t TakeBuffered(std::uint8_t* out, std::size_t count) {
    const std::size_t n = std::min(count, rx_.size());
    std::copy_n(rx_.begin(), n, out);
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }

  Clock& clock_;
  FtdiSelector selector_;
  FtdiUsbMaker make_usb_;
  std::unique_ptr<FtdiUsb> usb_;
  bool open_ = false;
  bool gone_ = false;  // the device vanished; nothing more will come
  std::vector<std::uint8_t> rx_;
  std::uint32_t read_timeout_ms_ = 1000;
  std::uint32_t write_timeout_ms_ = 1000;
};

// A hexadecimal id of 1-4 digits, not 0.
bool ParseId(std::string_view text, std::uint16_t* id) {
  if (text.empty() || text.size() > 4) return false;
  unsigned value = 0;
  auto [end, ec] =
      std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (ec != std::errc() || end != text.data() + text.size() || value == 0) {
    return false;
  }
  *id = static_cast<std::uint16_t>(value);
  return true;
}

}  // namespace

bool FtdiDescriptionMatches(const std::string& read,
                            const std::string& wanted) {
  return read == wanted;
}

std::string UsbAccessAdvice(const std::string& installed_rule) {
  std::error_code ec;
  if (!installed_rule.empty() && std::filesystem::exists(installed_rule, ec)) {
    return texts::kUsbAccessDeniedRulePrefix + installed_rule +
           texts::kUsbAccessDeniedRuleSuffix;
  }
  return texts::kUsbAccessDenied;
}

std::string UsbAccessAdvice() { return UsbAccessAdvice(kInstalledUdevRule); }

BridgeOpenResult FtdiOpenFailure(int ftdi_code, bool libusb_access_denied,
                                 const std::string& library_text) {
  if (libusb_access_denied) {
    return {BridgeOpenStatus::kAccessDenied, UsbAccessAdvice()};
  }
  if (ftdi_code == kFtdiClaimFailed) {
    return {BridgeOpenStatus::kAccessDenied, texts::kBridgeBusy};
  }
  return {BridgeOpenStatus::kError,
          texts::kUsbOpenError + std::to_string(ftdi_code) +
              (library_text.empty() ? "" : " (" + library_text + ")")};
}

BridgeOpenResult FtdiNothingOpened(bool some_device_access_denied) {
  if (some_device_access_denied) {
    return {BridgeOpenStatus::kAccessDenied, UsbAccessAdvice()};
  }
  return {BridgeOpenStatus::kNotFound, texts::kBridgeNotFound};
}

bool ParseUsbBridgeSpec(const std::string& spec, FtdiSelector* selector) {
  FtdiSelector parsed;
  if (spec == "usb") {
    *selector = parsed;
    return true;
  }
  const std::string_view desc_prefix = "usb:desc=";
  if (spec.rfind(desc_prefix, 0) == 0) {
    parsed.description = spec.substr(desc_prefix.size());
    if (parsed.description.empty()) return false;
    *selector = parsed;
    return true;
  }
  if (spec.rfind("usb:", 0) != 0) return false;
  const std::string_view ids = std::string_view(spec).substr(4);
  const std::size_t colon = ids.find(':');
  if (colon == std::string_view::npos ||
      !ParseId(ids.substr(0, colon), &parsed.vendor_id) ||
      !ParseId(ids.substr(colon + 1), &parsed.product_id)) {
    return false;
  }
  parsed.any_description = true;
  *selector = parsed;
  return true;
}

bool UsbResultIsHangUp(int libusb_result) {
  return libusb_result == kUsbErrorNoDevice || libusb_result == kUsbErrorIo ||
         libusb_result == kUsbErrorPipe;
}

std::unique_ptr<Bridge> FtdiBridgeFactory::Create() {
  return std::make_unique<FtdiBridge>(clock_, selector_, make_usb_);
}

}  // namespace tavlin
