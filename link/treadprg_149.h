// Read-out of an F149 unit: 234 program blocks of 256 bytes and 16
// settings blocks of 128 bytes, each asked for with its own command.
#pragma once

#include "link/treadprg_base.h"

namespace tavlin {

class TReadPRG_149 : public TReadPRG_Base {
 public:
  TReadPRG_149(JobWindow& window, const JobEnvironment& env);

 protected:
  bool ReadProgram(Bridge& bridge) override;
  bool ReadSettings(Bridge& bridge) override;
  void SendClosing(Bridge& bridge) override;
};

}  // namespace tavlin
