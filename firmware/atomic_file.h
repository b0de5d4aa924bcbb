// Writing a whole file so that it appears under its name only once every
// byte went out: a failed write never costs the operator the older file of
// that name (a firmware read-out, the settings file).
//
// The writer honours what it replaces: a symbolic link is followed and the
// file it names is written (the link stays a link), an existing file keeps
// its permission bits, and a target the user could not have written in
// place (a read-only file), a folder, a device, a pipe or a socket is
// refused with a reason, never replaced.
#pragma once

#include <cstddef>
#include <span>
#include <string>

namespace tavlin {

// A run of bytes to write.
struct ByteRun {
  const void* data;
  std::size_t size;
};

struct AtomicWriteResult {
  bool ok = false;
  std::string message;  // Russian reason with the path, empty on success
};

// Writes `runs` one after another into a temporary file beside the file
// `path` names (through its links), then renames it over that file. No runs
// give an empty file. On failure the temporary file is removed and the file
// is left as it was. Where the folder takes no new file but the file itself
// may be written, the file is rewritten in place.
AtomicWriteResult WriteFileAtomically(const std::string& path,
                                      std::span<const ByteRun> runs);

// Whether WriteFileAtomically could write `path` now, judged without
// writing anything: a job that ends in a file checks its target before it
// spends minutes on the unit. Empty name, missing folder, a folder, a device
// or a pipe, a name too long for the file system, no rights: not ok, with
// the reason.
AtomicWriteResult CheckWriteTarget(const std::string& path);

// The operator's reason for a system error code (errno): no space, no
// rights, read-only disk, missing folder, name too long, or the code.
std::string WriteFailureReason(int error_code);

}  // namespace tavlin
