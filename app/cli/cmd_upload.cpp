#include "app/cli/commands.h"

namespace tavlin::cli {

void AddUploadCommand(CLI::App&, int*) {}

}  // namespace tavlin::cli
