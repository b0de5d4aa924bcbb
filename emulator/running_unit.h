// The unit's running program on its virtual serial port (settings link).
#pragma once

#include <memory>
#include <string>

#include "emulator/unit_endpoint.h"

namespace tavlin {

struct RunningUnitOptions {
  std::string faults_file;  // fault list, empty for none
  std::string log_file;     // frames received, empty for none
};

// A running unit with sample identification records and a ticking clock;
// nullptr with `error` set when the options cannot be used.
std::unique_ptr<UnitEndpoint> MakeRunningUnit(const RunningUnitOptions& options,
                                              std::string* error);

}  // namespace tavlin
