#include "settings/port_factory.h"

#include <filesystem>
#include <system_error>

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

PortPathKind CheckPortPath(const std::string& spec) {
#ifdef _WIN32
  // Windows names its ports (COM7), not files: the open decides.
  (void)spec;
  return PortPathKind::kDevice;
#else
  std::error_code error;
  const auto status = std::filesystem::status(spec, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    return PortPathKind::kMissing;
  }
  if (error) return PortPathKind::kNotDevice;
  return status.type() == std::filesystem::file_type::character
             ? PortPathKind::kDevice
             : PortPathKind::kNotDevice;
#endif
}

std::unique_ptr<SerialPortSource> MakeSerialPortSource(const std::string& spec,
                                                       Clock& clock) {
  if (spec == "sim") return std::make_unique<SimPortSource>(clock);
  return std::make_unique<DevicePortSource>(spec, clock);
}

}  // namespace tavlin
