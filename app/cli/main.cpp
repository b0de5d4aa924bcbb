// tavlin-cli: the jobs of the window from a terminal.
#include <iostream>

#include "app/cli/cli_formatter.h"
#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "app/core/version.h"
#include "firmware/utf8_path.h"

int main(int argc, char** argv) {
  tavlin::cli::SetUpConsole();
  // Each line reaches a log as it is written: whoever follows the log of a
  // long upload sees its progress, not all of it at the end.
  std::cout << std::unitbuf;
  CLI::App app{"Tavlin: загрузчик БОИ Zarvel из командной строки"};
  tavlin::cli::UseRussianTexts(app);
  app.set_version_flag("--version", tavlin::VersionText("tavlin-cli"),
                       "версия программы");
  // Built for Windows, CLI11 would read "/path" arguments as "/option"
  // switches; our options are the same "--name" everywhere.
  app.allow_windows_style_options(false);
  app.require_subcommand(1);
  int exit_code = tavlin::cli::kExitOk;
  tavlin::cli::AddInspectCommand(app, &exit_code);
  tavlin::cli::AddUploadCommand(app, &exit_code);
  tavlin::cli::AddReadCommand(app, &exit_code);
  tavlin::cli::AddSettingsCommands(app, &exit_code);
  tavlin::cli::AddListCommand(app, &exit_code);
  try {
    tavlin::Utf8Arguments args(argc, argv);
    app.parse(args.argc(), args.argv());
  } catch (const CLI::ParseError& e) {
    int rc = app.exit(e);
    return rc == 0 ? 0 : tavlin::cli::kExitUsage;
  }
  return exit_code;
}
