// The USB stack under the `usb` backend: libftdi1 opens the chip, sets it up
// and sends its vendor requests; the bulk transfers go to libusb directly,
// one at a time, so that the bytes a transfer brought are never dropped
// with the error that ended it (libftdi's own read gives up a whole read
// when a later transfer of it times out).
#include "link/ftdi_bridge_usb.h"

#include <ftdi.h>
#include <libusb.h>

namespace tavlin {

static_assert(kUsbOk == LIBUSB_SUCCESS && kUsbErrorIo == LIBUSB_ERROR_IO &&
              kUsbErrorNoDevice == LIBUSB_ERROR_NO_DEVICE &&
              kUsbErrorTimeout == LIBUSB_ERROR_TIMEOUT &&
              kUsbErrorOverflow == LIBUSB_ERROR_OVERFLOW &&
              kUsbErrorPipe == LIBUSB_ERROR_PIPE &&
              kUsbErrorInterrupted == LIBUSB_ERROR_INTERRUPTED);

namespace {

// "BUS-PORT.PORT...", the kernel's name of the device under /sys/bus/usb.
std::string PortPath(libusb_device* dev) {
  std::uint8_t ports[8];
  const int n = libusb_get_port_numbers(dev, ports, sizeof ports);
  std::string path = std::to_string(libusb_get_bus_number(dev));
  if (n <= 0) return path;
  for (int i = 0; i < n; ++i) {
    path += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
  }
  return path;
}

// Looks at the device without taking it: rights, the kernel's driver, and
// whether another program has claimed the chip's interface.
FtdiAvailability Availability(libusb_device* dev) {
  libusb_device_handle* handle = nullptr;
  const int rc = libusb_open(dev, &handle);
  if (rc == LIBUSB_ERROR_ACCESS) return FtdiAvailability::kAccessDenied;
  if (rc != 0) return FtdiAvailability::kUnknown;
  FtdiAvailability result = FtdiAvailability::kFree;
  if (libusb_kernel_driver_active(handle, 0) == 1) {
    result = FtdiAvailability::kKernelDriver;
  } else {
    const int claim = libusb_claim_interface(handle, 0);
    if (claim == 0) {
      libusb_release_interface(handle, 0);
    } else {
      result = claim == LIBUSB_ERROR_BUSY ? FtdiAvailability::kBusy
                                          : FtdiAvailability::kUnknown;
    }
  }
  libusb_close(handle);
  return result;
}

class LibftdiUsb final : public FtdiUsb {
 public:
  explicit LibftdiUsb(ftdi_context* ctx) : ctx_(ctx) {
    // Give the device back to the kernel's serial driver on close.
    ctx_->module_detach_mode = AUTO_DETACH_REATACH_SIO_MODULE;
  }
  ~LibftdiUsb() override {
    Close();
    Forget();
    ftdi_free(ctx_);
  }

  std::vector<FtdiDeviceInfo> List(std::uint16_t vendor_id,
                                   std::uint16_t product_id) override {
    Forget();
    std::vector<FtdiDeviceInfo> result;
    libusb_device** all = nullptr;
    const ssize_t count = libusb_get_device_list(ctx_->usb_ctx, &all);
    for (ssize_t i = 0; i < count; ++i) {
      libusb_device_descriptor desc{};
      if (libusb_get_device_descriptor(all[i], &desc) != 0) continue;
      if (desc.idVendor != vendor_id) continue;
      if (product_id != 0 && desc.idProduct != product_id) continue;
      FtdiDeviceInfo info;
      info.vendor_id = desc.idVendor;
      info.product_id = desc.idProduct;
      info.bus = libusb_get_bus_number(all[i]);
      info.port_path = PortPath(all[i]);
      info.availability = Availability(all[i]);
      char product[256] = {}, serial[256] = {};
      if (ftdi_usb_get_strings(ctx_, all[i], nullptr, 0, product,
                               sizeof product, serial, sizeof serial) == 0) {
        info.strings_read = true;
        info.description = product;
        info.serial = serial;
      }
      devices_.push_back(libusb_ref_device(all[i]));
      result.push_back(std::move(info));
    }
    if (count >= 0) libusb_free_device_list(all, 1);
    return result;
  }

  int Open(std::size_t index, bool* access_denied,
           std::string* error_text) override {
    *access_denied = false;
    if (index >= devices_.size()) return -3;  // as libftdi: device not found
    const int rc = ftdi_usb_open_dev(ctx_, devices_[index]);
    if (rc != 0) {
      *access_denied =
          Availability(devices_[index]) == FtdiAvailability::kAccessDenied;
      if (error_text) *error_text = ftdi_get_error_string(ctx_);
      return rc;
    }
    open_ = true;
    return 0;
  }

  void Close() override {
    if (!open_) return;
    ftdi_usb_close(ctx_);
    open_ = false;
  }

  int BulkIn(std::uint8_t* buffer, int size, int timeout_ms,
             int* transferred) override {
    *transferred = 0;
    if (!open_) return LIBUSB_ERROR_NO_DEVICE;
    return libusb_bulk_transfer(ctx_->usb_dev,
                                static_cast<unsigned char>(ctx_->out_ep),
                                buffer, size, transferred, timeout_ms);
  }

  int BulkOut(const std::uint8_t* data, int size, int timeout_ms,
              int* transferred) override {
    *transferred = 0;
    if (!open_) return LIBUSB_ERROR_NO_DEVICE;
    return libusb_bulk_transfer(
        ctx_->usb_dev, static_cast<unsigned char>(ctx_->in_ep),
        const_cast<std::uint8_t*>(data), size, transferred, timeout_ms);
  }

  int MaxPacketSize() override {
    return ctx_->max_packet_size > 0 ? static_cast<int>(ctx_->max_packet_size)
                                     : 64;
  }

  void Reset() override {
    if (open_) ftdi_usb_reset(ctx_);
  }
  void Purge() override {
    if (open_) ftdi_tcioflush(ctx_);
  }
  void SetLatencyTimer(std::uint8_t ms) override {
    if (open_) ftdi_set_latency_timer(ctx_, ms);
  }
  bool GetLatencyTimer(std::uint8_t* ms) override {
    unsigned char value = 0;
    if (!open_ || ftdi_get_latency_timer(ctx_, &value) != 0) return false;
    *ms = value;
    return true;
  }

 private:
  void Forget() {
    for (libusb_device* dev : devices_) libusb_unref_device(dev);
    devices_.clear();
  }

  ftdi_context* ctx_;
  std::vector<libusb_device*> devices_;
  bool open_ = false;
};

}  // namespace

std::unique_ptr<FtdiUsb> MakeLibftdiUsb() {
  ftdi_context* ctx = ftdi_new();
  if (ctx == nullptr) return nullptr;
  return std::make_unique<LibftdiUsb>(ctx);
}

}  // namespace tavlin
