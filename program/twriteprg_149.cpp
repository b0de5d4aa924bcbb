#include "program/twriteprg_149.h"

namespace tavlin {

TWritePRG_149::TWritePRG_149(JobWindow& window, const JobEnvironment& env)
    : WorkerThread(window, env) {}

void TWritePRG_149::Execute() {}

}  // namespace tavlin
