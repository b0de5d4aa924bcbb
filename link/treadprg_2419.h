// Read-out of an F2419 unit: the whole program and the whole settings, each
// in one reply streamed straight into the image.
#pragma once

#include "link/treadprg_base.h"

namespace tavlin {

class TReadPRG_2419 : public TReadPRG_Base {
 public:
  TReadPRG_2419(JobWindow& window, const JobEnvironment& env);

 protected:
  bool ReadProgram(Bridge& bridge) override;
  bool ReadSettings(Bridge& bridge) override;
  void SendClosing(Bridge& bridge) override;
};

}  // namespace tavlin
