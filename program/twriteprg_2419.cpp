#include "program/twriteprg_2419.h"

namespace tavlin {

TWritePRG_2419::TWritePRG_2419(JobWindow& window, const JobEnvironment& env)
    : TWritePRG_Base(window, env, kF2419Layout, kF2419Layout.FullFileSize()) {}

bool TWritePRG_2419::Transfer(Bridge&) { return false; }

}  // namespace tavlin
