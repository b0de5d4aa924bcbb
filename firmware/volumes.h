// Mounted volumes: the POSIX counterpart of the drive letters of the file
// browser's combo. The parse is pure; only volumes_linux.cpp reads the
// system's mount table.
#pragma once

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

// The volumes of this system (/proc/self/mounts); just "/" when the table
// cannot be read.
std::vector<Volume> SystemVolumes();

}  // namespace tavlin
