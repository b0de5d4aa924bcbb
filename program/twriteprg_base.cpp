#include "program/twriteprg_base.h"

namespace tavlin {

void TWritePRG_Base::Execute() {}
void TWritePRG_Base::ShowStatus() {}

}  // namespace tavlin
