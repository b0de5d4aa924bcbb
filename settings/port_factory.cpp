#include "settings/port_factory.h"

#include "emulator/running_unit.h"
#include "settings/endpoint_serial_port.h"
#include "settings/find_unit_port.h"

namespace tavlin {
namespace {

// A device path, or the unit's port found anew at every connect.
class DevicePortSource final : public SerialPortSource {
 public:
  DevicePortSource(std::string path, Clock& clock)
      : path_(std::move(path)), clock_(clock) {}
  std::string FindPort() override {
    return path_.empty() ? FindUnitComPort() : path_;
  }
  std::unique_ptr<SerialPort> Create() override {
    return MakeSystemSerialPort(clock_);
  }

 private:
  std::string path_;
  Clock& clock_;
};

// The emulated unit lives as long as the source, so what is written to it
// survives a disconnect.
class SimPortSource final : public SerialPortSource {
 public:
  explicit SimPortSource(Clock& clock) : ports_(unit_, clock) {}
  std::string FindPort() override { return ports_.FindPort(); }
  std::unique_ptr<SerialPort> Create() override { return ports_.Create(); }

 private:
  RunningUnit unit_;
  EndpointPortSource ports_;
};

}  // namespace

std::unique_ptr<SerialPortSource> MakeSerialPortSource(const std::string& spec,
                                                       Clock& clock) {
  if (spec == "sim") return std::make_unique<SimPortSource>(clock);
  return std::make_unique<DevicePortSource>(spec, clock);
}

}  // namespace tavlin
