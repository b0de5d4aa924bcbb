// The system's drive letters; the only file of the browser that knows
// Windows. Which kind each drive is shown as is decided by the pure rules.
#include <windows.h>

#include "firmware/volumes.h"

namespace tavlin {

std::vector<Volume> SystemVolumes() {
  std::vector<Volume> volumes;
  const DWORD present = GetLogicalDrives();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if ((present & (DWORD{1} << (letter - 'A'))) == 0) continue;
    const std::string root = std::string(1, letter) + ":\\";
    const std::optional<DriveKind> kind =
        DriveKindFromDriveType(GetDriveTypeA(root.c_str()));
    if (kind) volumes.push_back({root.substr(0, 2), *kind});
  }
  if (volumes.empty()) {
    volumes.push_back({kFallbackFolderWindows, DriveKind::kFixed});
  }
  return volumes;
}

PathStyle SystemPathStyle() { return PathStyle::kWindows; }

}  // namespace tavlin
