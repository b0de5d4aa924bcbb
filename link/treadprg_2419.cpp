#include "link/treadprg_2419.h"

namespace tavlin {

TReadPRG_2419::TReadPRG_2419(JobWindow& window, const JobEnvironment& env)
    : WorkerThread(window, env) {}

void TReadPRG_2419::Execute() {}

}  // namespace tavlin
