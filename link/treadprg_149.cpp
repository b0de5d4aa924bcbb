#include "link/treadprg_149.h"

namespace tavlin {

TReadPRG_149::TReadPRG_149(JobWindow& window, const JobEnvironment& env)
    : WorkerThread(window, env) {}

void TReadPRG_149::Execute() {}

}  // namespace tavlin
