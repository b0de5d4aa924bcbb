// A port string checked as a path: on POSIX systems the unit's port is a
// character device.
#include <filesystem>
#include <system_error>

#include "settings/port_factory.h"

namespace tavlin {

PortPathKind CheckPortPath(const std::string& spec) {
  std::error_code error;
  const auto status = std::filesystem::status(spec, error);
  if (status.type() == std::filesystem::file_type::not_found) {
    return PortPathKind::kMissing;
  }
  if (error) return PortPathKind::kNotDevice;
  return status.type() == std::filesystem::file_type::character
             ? PortPathKind::kDevice
             : PortPathKind::kNotDevice;
}

}  // namespace tavlin
