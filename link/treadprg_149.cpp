#include "link/treadprg_149.h"

namespace tavlin {

TReadPRG_149::TReadPRG_149(JobWindow& window, const JobEnvironment& env)
    : TReadPRG_Base(window, env, kF149Layout) {}

bool TReadPRG_149::ReadProgram(Bridge&) { return false; }
bool TReadPRG_149::ReadSettings(Bridge&) { return false; }
void TReadPRG_149::SendClosing(Bridge&) {}

}  // namespace tavlin
