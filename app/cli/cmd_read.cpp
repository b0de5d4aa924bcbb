#include "app/cli/commands.h"

namespace tavlin::cli {

void AddReadCommand(CLI::App&, int*) {}

}  // namespace tavlin::cli
