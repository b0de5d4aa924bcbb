// The system's mount table; the only file of the browser that knows Linux.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "firmware/volumes.h"

namespace tavlin {

std::vector<Volume> SystemVolumes() {
  std::ifstream in("/proc/self/mounts");
  std::vector<Volume> volumes;
  if (in) {
    std::ostringstream text;
    text << in.rdbuf();
    // Containers bind single files (/etc/hosts...): only folders are volumes.
    for (Volume& v : ParseMounts(text.str())) {
      std::error_code ec;
      if (std::filesystem::is_directory(v.mount_path, ec)) {
        volumes.push_back(std::move(v));
      }
    }
  }
  // The root always exists, whatever the table said.
  if (volumes.empty() || volumes.front().mount_path != "/") {
    volumes.insert(volumes.begin(), {"/", DriveKind::kFixed});
  }
  return volumes;
}

PathStyle SystemPathStyle() { return PathStyle::kPosix; }

}  // namespace tavlin
