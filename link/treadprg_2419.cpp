#include "link/treadprg_2419.h"

namespace tavlin {

TReadPRG_2419::TReadPRG_2419(JobWindow& window, const JobEnvironment& env)
    : TReadPRG_Base(window, env, kF2419Layout) {}

bool TReadPRG_2419::ReadProgram(Bridge&) { return false; }
bool TReadPRG_2419::ReadSettings(Bridge&) { return false; }
void TReadPRG_2419::SendClosing(Bridge&) {}

}  // namespace tavlin
