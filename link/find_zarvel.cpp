#include "link/find_zarvel.h"

namespace tavlin {

void FindZarvelTimerTick(SearchWindow&, const JobEnvironment&) {}

}  // namespace tavlin
