// Synthetic firmware files for demonstrations and tests: one of each kind,
// generated from a fixed sequence so every build reproduces them byte for
// byte. The content is recognisable in a hex dump (a text banner, then a
// 0x00..0xFF ramp, then pseudo-random bytes), so every byte value occurs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"

namespace tavlin {

struct ExampleFile {
  const char* file_name;  // prefix + "m" + major + "." + minor + "v" + rest
  UnitKind kind;
  bool program;
  bool settings;
};

// The five examples, in the order the browser lists them.
const std::vector<ExampleFile>& ExampleFiles();

// The bytes of a firmware file of `kind` with the given areas, exactly as
// a read-out of a unit holding the example content would write it.
std::vector<std::uint8_t> MakeExampleImage(UnitKind kind, bool program,
                                           bool settings);

// Writes every example into `folder`; false with `*error` on a failure.
bool WriteExampleFiles(const std::string& folder, std::string* error);

}  // namespace tavlin
