// tavlin-cli read OUT: reads the unit's memory into a new firmware file, as
// the window's "СКАЧАТЬ" does.
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "app/cli/link_setup.h"
#include "app/cli/transfer_job.h"

namespace tavlin::cli {
namespace {

// Holds every value a parse of "read" fills in; the flags and options below bind straight into its
// fields.
struct ReadArgs {
  ReadOptions job;
  LinkOptions link;
};

}  // namespace

void AddReadCommand(CLI::App& app, int* exit_code) {
  // Shared with the callback, so the bound fields stay alive after AddReadCommand returns.
  auto args = std::make_shared<ReadArgs>();
  CLI::App* cmd = app.add_subcommand("read", "Прочитать прошивку БОИ в файл");
  cmd->add_option("OUT", args->job.out, "Файл для записи (.zarvel)")
      ->required();
  cmd->add_flag("--program", args->job.program,
                "Читать программу (без флагов: программу и настройки)");
  cmd->add_flag("--settings", args->job.settings,
                "Читать настройки (без флагов: программу и настройки)");
  cmd->add_flag("--keep-complete", args->job.keep_complete,
                "При сбое чтения сохранить в файл области, прочитанные "
                "целиком (код выхода 1)");
  cmd->add_option("--wait", args->job.wait_seconds, "Сколько секунд искать БОИ")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  AddLinkOptions(*cmd, args->link);
  cmd->callback([args, exit_code] {
    // The link is built first; if that fails, its exit code stands and the read-out never starts.
    Link link;
    *exit_code = MakeLink(args->link, link, std::cerr);
    if (*exit_code != kExitOk) return;
    // Progress goes to stdout and errors to stderr; the job uses the link's clock and bridges.
    JobIo io{std::cout, std::cerr, StdoutIsTerminal(), link.clock(),
             link.bridges()};
    *exit_code = RunRead(args->job, io);
  });
}

}  // namespace tavlin::cli
