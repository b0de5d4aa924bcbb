// tavlin-cli: the jobs of the window from a terminal.
#include <iostream>

#include "app/cli/cli_formatter.h"
#include "app/cli/commands.h"

int main(int argc, char** argv) {
  CLI::App app{"Tavlin: загрузчик БОИ Zarvel из командной строки"};
  tavlin::cli::UseRussianTexts(app);
  app.require_subcommand(1);
  int exit_code = tavlin::cli::kExitOk;
  tavlin::cli::AddInspectCommand(app, &exit_code);
  tavlin::cli::AddUploadCommand(app, &exit_code);
  tavlin::cli::AddReadCommand(app, &exit_code);
  tavlin::cli::AddSettingsCommands(app, &exit_code);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int rc = app.exit(e);
    return rc == 0 ? 0 : tavlin::cli::kExitUsage;
  }
  return exit_code;
}
