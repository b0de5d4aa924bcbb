/*
 * Parses a mount-table text (device, mount path and type per line, with octal escapes) into the
 * volumes the drive combo offers. Pseudo file systems are dropped, and each remaining mount is
 * classed as CD-ROM, network, removable or fixed by its type, device and path. A repeated mount
 * path keeps its last line, and the result is sorted by path. BuildSystemCombo uses these volumes
 * directly in POSIX style; otherwise it looks up each drive letter among them by a "X:" mount
 * path.
 */
#include "firmware/volumes.h"

#include <algorithm>
#include <sstream>

namespace tavlin {
namespace {

// Kernel and runtime file systems that hold no operator files.
constexpr const char* kPseudoTypes[] = {
    "proc",     "sysfs",       "cgroup",   "cgroup2",         "devpts",
    "devtmpfs", "mqueue",      "debugfs",  "tracefs",         "securityfs",
    "pstore",   "bpf",         "configfs", "fusectl",         "hugetlbfs",
    "autofs",   "binfmt_misc", "nsfs",     "ramfs",           "rpc_pipefs",
    "efivarfs", "overlay",     "squashfs", "fuse.gvfsd-fuse", "fuse.portal",
};

constexpr const char* kCdRomTypes[] = {"iso9660", "udf"};

constexpr const char* kNetworkTypes[] = {
    "nfs", "nfs4", "cifs",      "smb3",       "smbfs", "9p",
    "afs", "ceph", "glusterfs", "fuse.sshfs", "davfs", "fuse.davfs2",
};

template <std::size_t N>
bool OneOf(const std::string& s, const char* const (&list)[N]) {
  return std::find(std::begin(list), std::end(list), s) != std::end(list);
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

// The table writes space, tab, newline and backslash as \ooo.
std::string Unescape(const std::string& s) {
  std::string out;
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Only a backslash followed by three octal digits, the first 0 to 3 so the value fits a byte,
    // is decoded; "\040" becomes byte 32. Any other backslash is copied as it stands.
    if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' &&
        s[i + 1] <= '3' && s[i + 2] >= '0' && s[i + 2] <= '7' &&
        s[i + 3] >= '0' && s[i + 3] <= '7') {
      out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 +
                               (s[i + 3] - '0'));
      i += 3;
    } else {
      out += s[i];
    }
  }
  return out;
}

bool IsPseudo(const std::string& type, const std::string& path) {
  // The root is never dropped, whatever its type.
  if (path == "/") return false;
  if (OneOf(type, kPseudoTypes)) return true;
  // tmpfs is kept only where an operator may put files (e.g. /tmp).
  if (type == "tmpfs") {
    // tmpfs is dropped under /run, /dev and /sys and kept everywhere else.
    return path == "/run" || StartsWith(path, "/run/") || path == "/dev" ||
           StartsWith(path, "/dev/") || StartsWith(path, "/sys/");
  }
  // Any other type mounted at or under /proc or /sys is dropped too.
  return StartsWith(path, "/proc/") || StartsWith(path, "/sys/") ||
         path == "/proc" || path == "/sys";
}

DriveKind KindOf(const std::string& device, const std::string& type,
                 const std::string& path) {
  // The type is checked first, so an iso9660 or udf mount under /media/ is a CD-ROM, not
  // removable.
  if (OneOf(type, kCdRomTypes)) return DriveKind::kCdRom;
  // A device starting with "//" counts as network even when its type is not in the list.
  if (OneOf(type, kNetworkTypes) || StartsWith(device, "//")) {
    return DriveKind::kNetwork;
  }
  if (StartsWith(path, "/media/") || StartsWith(path, "/run/media/")) {
    return DriveKind::kRemovable;
  }
  return DriveKind::kFixed;
}

}  // namespace

std::vector<Volume> ParseMounts(const std::string& mounts_text) {
  std::vector<Volume> volumes;
  std::istringstream lines(mounts_text);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string device, path, type;
    // Lines with fewer than three fields are skipped.
    if (!(fields >> device >> path >> type)) continue;
    path = Unescape(path);
    // Escapes are decoded before the checks, so they see the real path; empty or relative paths
    // are skipped.
    if (path.empty() || path[0] != '/' || IsPseudo(type, path)) continue;
    Volume v{path, KindOf(Unescape(device), type, path)};
    auto same =
        std::find_if(volumes.begin(), volumes.end(),
                     [&](const Volume& o) { return o.mount_path == path; });
    // Replacing in place keeps one volume per path, so each path appears once in the combo.
    if (same != volumes.end()) {
      *same = v;  // a later mount hides the earlier one
    } else {
      volumes.push_back(v);
    }
  }
  // Plain byte order of the paths, so uppercase sorts before lowercase.
  std::sort(volumes.begin(), volumes.end(),
            [](const Volume& a, const Volume& b) {
              return a.mount_path < b.mount_path;
            });
  return volumes;
}

std::optional<DriveKind> DriveKindFromDriveType(unsigned drive_type) {
  struct Row {
    unsigned type;
    std::optional<DriveKind> kind;
  };
  static constexpr Row kRows[] = {
      {0, DriveKind::kUnknown},   {1, std::nullopt},
      {2, DriveKind::kRemovable}, {3, DriveKind::kFixed},
      {4, DriveKind::kNetwork},   {5, DriveKind::kCdRom},
      {6, DriveKind::kUnknown},
  };
  for (const Row& row : kRows) {
    // Each code appears once in the table, so the first match is the only one; type 1 yields
    // nullopt.
    if (row.type == drive_type) return row.kind;
  }
  // Codes beyond the table are unknown rather than missing.
  return DriveKind::kUnknown;
}

ComboModel BuildSystemCombo(const std::string& folder,
                            const std::vector<Volume>& volumes,
                            PathStyle style) {
  if (style == PathStyle::kPosix) return BuildVolumeCombo(folder, volumes);
  // Each letter becomes "X:" and is matched against the volumes' paths; nullopt when none matches,
  // the last match otherwise.
  return BuildDriveCombo(folder, [&volumes](char letter) {
    const std::string drive = std::string(1, letter) + ":";
    std::optional<DriveKind> kind;
    for (const Volume& v : volumes) {
      if (v.mount_path == drive) kind = v.kind;
    }
    return kind;
  });
}

}  // namespace tavlin
