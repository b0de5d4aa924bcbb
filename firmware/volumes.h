// Mounted volumes: the POSIX counterpart of the drive letters of the file
// browser's combo. The parse is pure; only volumes_linux.cpp reads the
// system's mount table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "firmware/browser.h"

namespace tavlin {

// Volumes of a mount table in the text form of /proc/self/mounts
// ("device mount-point type options 0 0" per line, octal escapes such as
// "\040" for a space). Pseudo file systems are skipped, "/" is always kept;
// kinds: iso9660/udf -> CD-ROM, nfs/cifs/smb/sshfs... -> network, mounts
// under /media or /run/media -> removable, anything else -> fixed. Sorted
// by mount path, each path once (the last mount over a path wins).
std::vector<Volume> ParseMounts(const std::string& mounts_text);

// The volumes of this system: on Linux the mount table (/proc/self/mounts),
// just "/" when it cannot be read; on Windows one volume per drive letter
// ("C:"), in letter order, "C:" alone when the system lists none.
std::vector<Volume> SystemVolumes();

// How this system writes paths: kPosix on Linux, kWindows on Windows.
PathStyle SystemPathStyle();

// Kind of a Windows drive from the drive type the system reports for it
// (GetDriveType: 0 unknown, 1 no root folder, 2 removable, 3 fixed,
// 4 remote, 5 CD-ROM, 6 RAM disk); nullopt when there is no such drive.
std::optional<DriveKind> DriveKindFromDriveType(unsigned drive_type);

// The drive/folder combo of `folder` in the form of `style`: the drive
// letters (volumes "A:".."Z:") for kWindows, the mount points for kPosix.
ComboModel BuildSystemCombo(const std::string& folder,
                            const std::vector<Volume>& volumes,
                            PathStyle style);

}  // namespace tavlin
