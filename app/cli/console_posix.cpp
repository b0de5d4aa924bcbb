/*
 * On POSIX, terminal detection is isatty on standard output; setup does nothing.
 */
#include <unistd.h>

#include "app/cli/console.h"

namespace tavlin::cli {

bool StdoutIsTerminal() { return isatty(STDOUT_FILENO) == 1; }

void SetUpConsole() {}

}  // namespace tavlin::cli
