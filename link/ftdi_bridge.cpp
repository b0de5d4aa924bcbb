#include "link/ftdi_bridge.h"

#include <ftdi.h>
#include <libusb.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "link/link_texts.h"
#include "packaging/installed_paths.h"

namespace tavlin {
namespace {

// ftdi_usb_open_dev: the interface could not be claimed.
constexpr int kFtdiClaimFailed = -5;
// One bulk read waits at most this long, so a read time-out is kept to
// within a few milliseconds; the latency timer (16 ms) bounds it anyway.
constexpr int kUsbReadSliceMs = 50;
constexpr std::size_t kReadChunk = 4096;

// True when the USB device itself refuses to be opened for lack of rights.
bool AccessDenied(libusb_device* dev) {
  libusb_device_handle* handle = nullptr;
  const int rc = libusb_open(dev, &handle);
  if (rc == 0) {
    libusb_close(handle);
    return false;
  }
  return rc == LIBUSB_ERROR_ACCESS;
}

class FtdiBridge final : public Bridge {
 public:
  explicit FtdiBridge(Clock& clock) : clock_(clock) {}
  ~FtdiBridge() override { Close(); }

  BridgeOpenResult OpenByDescription(const std::string& description) override {
    if (open_) return {BridgeOpenStatus::kOk, ""};
    ctx_ = ftdi_new();
    if (!ctx_) return FtdiNothingOpened(false);  // no USB at all
    // Give the device back to the kernel's serial driver on close.
    ctx_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
    ftdi_device_list* list = nullptr;
    // Vendor and product 0: the common FTDI ids (FT232, FT2232, FT4232,
    // FT232H, FT-X) of vendor 0x0403.
    const int found = ftdi_usb_find_all(ctx_, &list, 0, 0);
    bool denied = false;
    BridgeOpenResult result = FtdiNothingOpened(false);
    bool decided = false;
    for (ftdi_device_list* d = list; found > 0 && d && !decided; d = d->next) {
      char read[256] = {};
      if (ftdi_usb_get_strings(ctx_, d->dev, nullptr, 0, read, sizeof read,
                               nullptr, 0) < 0) {
        denied = denied || AccessDenied(d->dev);
        continue;
      }
      if (!FtdiDescriptionMatches(read, description)) continue;
      const int rc = ftdi_usb_open_dev(ctx_, d->dev);
      if (rc == 0) {
        result = {BridgeOpenStatus::kOk, ""};
        open_ = true;
      } else {
        result = FtdiOpenFailure(rc, AccessDenied(d->dev),
                                 ftdi_get_error_string(ctx_));
      }
      decided = true;
    }
    if (list) ftdi_list_free(&list);
    if (!decided) result = FtdiNothingOpened(denied);
    if (!open_) {
      ftdi_free(ctx_);
      ctx_ = nullptr;
      return result;
    }
    ctx_->usb_read_timeout = kUsbReadSliceMs;
    rx_.clear();
    return result;
  }

  void ResetDevice() override {
    if (open_) ftdi_usb_reset(ctx_);
  }
  void Purge() override {
    if (!open_) return;
    ftdi_tcioflush(ctx_);
    rx_.clear();
  }
  void SetLatencyTimer(std::uint8_t ms) override {
    if (open_) ftdi_set_latency_timer(ctx_, ms);
  }
  std::uint8_t GetLatencyTimer() override {
    unsigned char ms = 0;
    if (open_) ftdi_get_latency_timer(ctx_, &ms);
    return ms;
  }
  void SetTimeouts(std::uint32_t read_ms, std::uint32_t write_ms) override {
    read_timeout_ms_ = read_ms;
    if (open_) ctx_->usb_write_timeout = static_cast<int>(write_ms);
  }

  std::size_t Write(const std::uint8_t* data, std::size_t count) override {
    if (!open_) return 0;
    const int n = ftdi_write_data(ctx_, data, static_cast<int>(count));
    return n > 0 ? static_cast<std::size_t>(n) : 0;
  }

  std::size_t Read(std::uint8_t* buffer, std::size_t count) override {
    if (!open_) return 0;
    std::size_t got = TakeBuffered(buffer, count);
    const std::uint64_t deadline = clock_.NowMs() + read_timeout_ms_;
    while (got < count) {
      const int n =
          ftdi_read_data(ctx_, buffer + got, static_cast<int>(count - got));
      if (n < 0) break;  // the device went away
      got += static_cast<std::size_t>(n);
      if (got == count || clock_.NowMs() >= deadline) break;
      if (n == 0) clock_.SleepMs(1);
    }
    return got;
  }

  // libftdi keeps no count of waiting bytes: pull what has arrived into a
  // buffer of our own and report its size.
  std::size_t BytesWaiting() override {
    if (!open_) return 0;
    std::uint8_t chunk[kReadChunk];
    const int n = ftdi_read_data(ctx_, chunk, sizeof chunk);
    if (n > 0) rx_.insert(rx_.end(), chunk, chunk + n);
    return rx_.size();
  }

  void Close() override {
    if (!ctx_) return;
    if (open_) ftdi_usb_close(ctx_);
    ftdi_free(ctx_);
    ctx_ = nullptr;
    open_ = false;
    rx_.clear();
  }
  bool IsOpen() const override { return open_; }

 private:
  std::size_t TakeBuffered(std::uint8_t* out, std::size_t count) {
    const std::size_t n = std::min(count, rx_.size());
    std::copy_n(rx_.begin(), n, out);
    rx_.erase(rx_.begin(), rx_.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
  }

  Clock& clock_;
  ftdi_context* ctx_ = nullptr;
  bool open_ = false;
  std::vector<std::uint8_t> rx_;
  std::uint32_t read_timeout_ms_ = 1000;
};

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

std::unique_ptr<Bridge> FtdiBridgeFactory::Create() {
  return std::make_unique<FtdiBridge>(clock_);
}

}  // namespace tavlin
