#include "link/treadprg_base.h"

namespace tavlin {

void TReadPRG_Base::Execute() {}

}  // namespace tavlin
