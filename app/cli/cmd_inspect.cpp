#include "app/cli/commands.h"

namespace tavlin::cli {

void AddInspectCommand(CLI::App&, int*) {}

}  // namespace tavlin::cli
