// Programming of an F149 unit: 119 segment erases, one erase check, 468
// program blocks of 128 bytes and 16 settings blocks of 121 bytes.
#pragma once

#include <string>

#include "program/twriteprg_base.h"

namespace tavlin {

class TWritePRG_149 : public TWritePRG_Base {
 public:
  TWritePRG_149(JobWindow& window, const JobEnvironment& env);

 protected:
  bool Transfer(Bridge& bridge) override;

 private:
  bool WriteProgram(Bridge& bridge);
  bool WriteSettings(Bridge& bridge);
  // A refused block: its texts, Failed, the bridge closed and the finishing
  // step, which keeps the texts through its pause.
  void EndAfterBlockFailure(Bridge& bridge, const std::string& hint);
};

}  // namespace tavlin
