// A port string checked as a path on Windows.
#include "settings/port_factory.h"

namespace tavlin {

// Windows names its ports (COM7), not files: the open decides.
PortPathKind CheckPortPath(const std::string&) { return PortPathKind::kDevice; }

}  // namespace tavlin
