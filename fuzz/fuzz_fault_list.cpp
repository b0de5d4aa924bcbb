// The emulated unit's fault list: any text parses to faults or to one
// Russian error, and matching frames against what was parsed is safe.
#include "emulator/faults.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tavlin;
  const FaultParseResult parsed = ParseFaults(fuzz::AsString(data, size));
  fuzz::Require(parsed.ok() == parsed.error.empty());
  if (!parsed.ok()) {
    fuzz::Require(parsed.faults.empty());
    return 0;
  }
  FaultSet faults(parsed.faults);
  for (int cmd : {0x20, 0x24, 0x26, 0x28, 0x2E, 0x34, 0x16}) {
    (void)faults.Match(static_cast<std::uint8_t>(cmd), MemoryArea::kProgram,
                       0x1000, 0x1080);
    (void)faults.Match(static_cast<std::uint8_t>(cmd), MemoryArea::kSettings, 0,
                       0x800);
  }
  return 0;
}
