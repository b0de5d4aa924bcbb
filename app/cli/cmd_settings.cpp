#include "app/cli/commands.h"

namespace tavlin::cli {

void AddSettingsCommands(CLI::App&, int*) {}

}  // namespace tavlin::cli
