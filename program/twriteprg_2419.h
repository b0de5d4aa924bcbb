// Programming of an F2419 unit: one erase, one erase check, the program
// area in one frame and the settings area in one frame, every long wait for
// a reply shown on the gauge by its poll count.
#pragma once

#include <cstdint>

#include "program/program_commands.h"
#include "program/twriteprg_base.h"

namespace tavlin {

class TWritePRG_2419 : public TWritePRG_Base {
 public:
  TWritePRG_2419(JobWindow& window, const JobEnvironment& env);

  int PollCount = 0;  // polls of the current wait, shown as Percent

 protected:
  bool Transfer(Bridge& bridge) override;

 private:
  // Waits for the reply with the gauge following the polls; with
  // `show_full` the gauge then shows 100 for a 100 ms pause.
  CommandReply AwaitWithGauge(Bridge& bridge, std::uint32_t interval_ms,
                              bool show_full);
};

}  // namespace tavlin
