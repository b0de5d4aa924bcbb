// Subcommands of tavlin-cli. Each adds itself to `app`; its callback stores
// the process exit code in `*exit_code`.
#pragma once

#include <CLI/CLI.hpp>

namespace tavlin::cli {

// Exit codes shared by the commands.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;    // the unit refused or the link failed
inline constexpr int kExitUsage = 2;     // usage error, unusable file or value
inline constexpr int kExitNoUnit = 3;    // no unit / no port found

void AddInspectCommand(CLI::App& app, int* exit_code);
void AddUploadCommand(CLI::App& app, int* exit_code);
void AddReadCommand(CLI::App& app, int* exit_code);
void AddSettingsCommands(CLI::App& app, int* exit_code);  // ident, ident-set, clock
void AddListCommand(CLI::App& app, int* exit_code);

}  // namespace tavlin::cli
