// tavlin-cli upload FILE: writes a firmware file into the unit, as the
// window's "ОБНОВИТЬ" does.
#include <iostream>
#include <memory>

#include "app/cli/commands.h"
#include "app/cli/console.h"
#include "app/cli/link_setup.h"
#include "app/cli/transfer_job.h"

namespace tavlin::cli {
namespace {

// The paired flags are kept apart from job so the callback can tell "not given" from "given" and
// leave the job's own defaults when neither flag of a pair appears.
struct UploadArgs {
  UploadOptions job;
  LinkOptions link;
  bool program = false, no_program = false;
  bool settings = false, no_settings = false;
  bool verify = false, no_verify = false;  // verified unless --no-verify
};

}  // namespace

void AddUploadCommand(CLI::App& app, int* exit_code) {
  auto args = std::make_shared<UploadArgs>();
  CLI::App* cmd = app.add_subcommand("upload", "Записать файл прошивки в БОИ");
  cmd->add_option("FILE", args->job.file, "Файл прошивки (.zarvel)")
      ->required();
  auto* prg =
      cmd->add_flag("--program", args->program,
                    "Записать программу (по умолчанию: если есть в файле)");
  auto* no_prg = cmd->add_flag("--no-program", args->no_program,
                               "Не записывать программу");
  // Giving both flags of a pair is a parse error, so at most one of each pair is set in the
  // callback.
  prg->excludes(no_prg);
  auto* set =
      cmd->add_flag("--settings", args->settings,
                    "Записать настройки (по умолчанию: если есть в файле)");
  auto* no_set = cmd->add_flag("--no-settings", args->no_settings,
                               "Не записывать настройки");
  set->excludes(no_set);
  auto* verify = cmd->add_flag(
      "--verify", args->verify,
      "Прочитать записанное и сравнить с файлом (по умолчанию)");
  auto* no_verify =
      cmd->add_flag("--no-verify", args->no_verify, "Не проверять записанное");
  verify->excludes(no_verify);
  cmd->add_option("--wait", args->job.wait_seconds, "Сколько секунд искать БОИ")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  AddLinkOptions(*cmd, args->link);
  cmd->callback([args, exit_code] {
    // Copies the job so the stored arguments are not changed; job.program and job.settings keep
    // their defaults unless a flag of their pair was given.
    UploadOptions job = args->job;
    if (args->program) job.program = true;
    if (args->no_program) job.program = false;
    if (args->settings) job.settings = true;
    if (args->no_settings) job.settings = false;
    // Verification is on unless --no-verify was given.
    job.verify = !args->no_verify;
    Link link;
    *exit_code = MakeLink(args->link, link, std::cerr);
    if (*exit_code != kExitOk) return;
    JobIo io{std::cout, std::cerr, StdoutIsTerminal(), link.clock(),
             link.bridges()};
    *exit_code = RunUpload(job, io);
  });
}

}  // namespace tavlin::cli
