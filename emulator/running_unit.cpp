#include "emulator/running_unit.h"

namespace tavlin {

std::unique_ptr<UnitEndpoint> MakeRunningUnit(const RunningUnitOptions&,
                                              std::string* error) {
  if (error) *error = "running program not built yet";
  return nullptr;
}

}  // namespace tavlin
