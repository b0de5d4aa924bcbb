// What the `usb` backend needs from the USB stack, as one small interface:
// the devices of a vendor on the bus, and the open device's bulk transfers
// and vendor requests. The real one (ftdi_bridge_usb.cpp) goes through
// libftdi1 and libusb; tests put a fake bus under the backend to play the
// chip's awkward habits (a transfer that times out after bringing data, a
// chip that NAKs empty reads, a device pulled out mid-transfer).
//
// Transfer results are libusb's codes (named below without its header), so
// a fake speaks the same language as the real stack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tavlin {

// The bridge maker's USB vendor id: every bridge of the unit carries it,
// whatever product id the unit's maker gave it.
inline constexpr std::uint16_t kFtdiVendorId = 0x0403;

// libusb's results of a transfer (checked against its header in
// ftdi_bridge_usb.cpp).
inline constexpr int kUsbOk = 0;
inline constexpr int kUsbErrorIo = -1;
inline constexpr int kUsbErrorNoDevice = -4;
inline constexpr int kUsbErrorTimeout = -7;
inline constexpr int kUsbErrorOverflow = -8;
inline constexpr int kUsbErrorPipe = -9;
inline constexpr int kUsbErrorInterrupted = -10;

// Whether a listed device could be opened now, without taking it.
enum class FtdiAvailability {
  kFree,          // nobody holds it
  kKernelDriver,  // the kernel's serial driver holds it (given back on close)
  kBusy,          // another program has claimed it
  kAccessDenied,  // no rights to the device node
  kUnknown,       // the stack gave another error
};

// One device of the vendor as the bus shows it.
struct FtdiDeviceInfo {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::string description;  // product string; empty when it could not be read
  std::string serial;       // serial number string; may be empty
  bool strings_read = false;
  int bus = 0;
  // Bus and hub ports as the kernel names the device in sysfs: "1-2.3".
  std::string port_path;
  FtdiAvailability availability = FtdiAvailability::kUnknown;
};

class FtdiUsb {
 public:
  virtual ~FtdiUsb() = default;
  // The devices with `vendor_id` (and `product_id`, when not 0), their
  // strings read where the rights allow. Forgets an earlier list.
  virtual std::vector<FtdiDeviceInfo> List(std::uint16_t vendor_id,
                                           std::uint16_t product_id) = 0;
  // Opens device `index` of the last List with the kernel's serial driver
  // detached. 0, or libftdi's code of the open (-5: the interface could not
  // be claimed); `*access_denied` when the device node refused us.
  virtual int Open(std::size_t index, bool* access_denied,
                   std::string* error_text) = 0;
  // Releases the device and gives it back to the kernel's serial driver.
  virtual void Close() = 0;

  // One bulk IN transfer of up to `size` bytes, status bytes included.
  // `*transferred` counts what arrived even when the result is an error
  // (a time-out may end a transfer that already brought data).
  virtual int BulkIn(std::uint8_t* buffer, int size, int timeout_ms,
                     int* transferred) = 0;
  // One bulk OUT transfer; `*transferred` as for BulkIn.
  virtual int BulkOut(const std::uint8_t* data, int size, int timeout_ms,
                      int* transferred) = 0;
  // Size of one IN packet; each begins with the chip's two status bytes.
  virtual int MaxPacketSize() = 0;

  // The chip's vendor requests.
  virtual void Reset() = 0;
  virtual void Purge() = 0;
  virtual void SetLatencyTimer(std::uint8_t ms) = 0;
  virtual bool GetLatencyTimer(std::uint8_t* ms) = 0;
};

// The real stack: libftdi1 and libusb. nullptr when libusb cannot start
// (no USB at all).
std::unique_ptr<FtdiUsb> MakeLibftdiUsb();

}  // namespace tavlin
