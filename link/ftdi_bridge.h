// The `usb` backend: the unit's FTDI bridge driven through libftdi1. The
// bridge is found among every device of the bridge maker's vendor id (any
// product id: units may carry their own) by its product description
// ("USB Zarvel"); while it is open the kernel's serial driver is detached
// from it and given back on close. The USB stack sits behind FtdiUsb
// (ftdi_bridge_usb.h), so the reading rules are tested on a fake bus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "link/bridge.h"
#include "link/clock.h"
#include "link/ftdi_bridge_usb.h"

namespace tavlin {

// Product description as read from the device, matched exactly (no case
// folding, no trimming): another FTDI gadget must never be opened.
bool FtdiDescriptionMatches(const std::string& read, const std::string& wanted);

// What an open that found the bridge but failed means for the operator.
// `ftdi_code` is libftdi's result of ftdi_usb_open_dev (-5: the interface
// could not be claimed, someone holds it); `libusb_access_denied` tells
// whether opening the USB device itself was refused (LIBUSB_ERROR_ACCESS).
BridgeOpenResult FtdiOpenFailure(int ftdi_code, bool libusb_access_denied,
                                 const std::string& library_text);

// What an operator without rights to the bridge is told: the installed
// udev rule at `installed_rule` and how to apply it when that file exists,
// the rule to write by hand otherwise. Without the argument: the path the
// package installs the rule to.
std::string UsbAccessAdvice(const std::string& installed_rule);
std::string UsbAccessAdvice();

// When no bridge with the description could be opened: kAccessDenied when
// some FTDI device could not be read for lack of rights (it may be ours),
// else kNotFound.
BridgeOpenResult FtdiNothingOpened(bool some_device_access_denied);

// Which devices the backend considers. "usb" takes every device of the
// vendor and matches the description the caller asks for; "usb:VID:PID"
// takes the first device with those ids whatever its description;
// "usb:desc=TEXT" matches TEXT instead (a bridge programmed with other
// strings, an emulated chip in tests).
struct FtdiSelector {
  std::uint16_t vendor_id = kFtdiVendorId;
  std::uint16_t product_id = 0;  // 0: any
  bool any_description = false;
  std::string description;  // when not empty, replaces the one asked for
};

// Parses "usb", "usb:VID:PID" (hexadecimal, 1-4 digits each, not 0) and
// "usb:desc=TEXT" (TEXT not empty). False for anything else.
bool ParseUsbBridgeSpec(const std::string& spec, FtdiSelector* selector);

// A libusb result of a transfer that means the device is gone: unplugged,
// or its port failed. A time-out is not one: it only says nothing came yet.
bool UsbResultIsHangUp(int libusb_result);

using FtdiUsbMaker = std::function<std::unique_ptr<FtdiUsb>()>;

class FtdiBridgeFactory final : public BridgeFactory {
 public:
  // `clock` measures the read time-outs; `make_usb` gives each bridge its
  // USB stack (the real one unless a test passes a fake).
  explicit FtdiBridgeFactory(Clock& clock, FtdiSelector selector = {},
                             std::string spec = "usb",
                             FtdiUsbMaker make_usb = MakeLibftdiUsb)
      : clock_(clock),
        selector_(std::move(selector)),
        spec_(std::move(spec)),
        make_usb_(std::move(make_usb)) {}
  std::unique_ptr<Bridge> Create() override;
  std::string Spec() const override { return spec_; }

 private:
  Clock& clock_;
  FtdiSelector selector_;
  std::string spec_;
  FtdiUsbMaker make_usb_;
};

}  // namespace tavlin
