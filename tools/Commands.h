// Each command group of windrelctl adds its subcommands to the application. A subcommand's
// callback stores the process exit status in `status` (0 on success) and reports a failure
// as one line on stderr.
#pragma once

#include <CLI/CLI.hpp>

namespace windrel::tools {

void AddParamCommands(CLI::App& app, int& status);
void AddSettingsCommands(CLI::App& app, int& status);
void AddHistoryCommands(CLI::App& app, int& status);
void AddRecipeCommands(CLI::App& app, int& status);
void AddJournalCommands(CLI::App& app, int& status);
void AddPlantCommands(CLI::App& app, int& status);
void AddOperatorsCommands(CLI::App& app, int& status);

}  // namespace windrel::tools
