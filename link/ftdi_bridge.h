// The `usb` backend: the unit's FTDI bridge driven through libftdi1. The
// bridge is found by its product description ("USB Zarvel"); while it is
// open the kernel's serial driver is detached from it and given back on
// close. The unit-free parts (description matching, error mapping) are
// plain functions so that they can be tested without a device.
#pragma once

#include <memory>
#include <string>

#include "link/bridge.h"
#include "link/clock.h"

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

class FtdiBridgeFactory final : public BridgeFactory {
 public:
  // `clock` measures the read time-outs.
  explicit FtdiBridgeFactory(Clock& clock) : clock_(clock) {}
  std::unique_ptr<Bridge> Create() override;
  std::string Spec() const override { return "usb"; }

 private:
  Clock& clock_;
};

}  // namespace tavlin
