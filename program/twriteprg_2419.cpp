#include "program/twriteprg_2419.h"

namespace tavlin {

TWritePRG_2419::TWritePRG_2419(JobWindow& window, const JobEnvironment& env)
    : WorkerThread(window, env) {}

void TWritePRG_2419::Execute() {}

}  // namespace tavlin
