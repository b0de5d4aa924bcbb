#include "program/twriteprg_149.h"

namespace tavlin {

TWritePRG_149::TWritePRG_149(JobWindow& window, const JobEnvironment& env)
    : TWritePRG_Base(window, env, kF149Layout, kF149Layout.FullFileSize()) {}

bool TWritePRG_149::Transfer(Bridge&) { return false; }

}  // namespace tavlin
