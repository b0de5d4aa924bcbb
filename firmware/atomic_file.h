// Writing a whole file so that it appears under its name only once every
// byte went out: a failed write never costs the operator the older file of
// that name (a firmware read-out, the settings file).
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

// Writes `runs` one after another into a temporary file beside `path`, then
// renames it over `path`. No runs give an empty file. On failure the
// temporary file is removed and `path` is left as it was.
AtomicWriteResult WriteFileAtomically(const std::string& path,
                                      std::span<const ByteRun> runs);

}  // namespace tavlin
