// windrelctl: commissioning and maintenance of a KRM Windrel from the command line.
#include "ArgumentError.h"
#include "Commands.h"

int main(int argc, char** argv) {
  CLI::App app{"windrelctl: commissioning and maintenance tool of the KRM Windrel station"};
  app.require_subcommand(1);
  int status = 0;
  windrel::tools::AddParamCommands(app, status);
  windrel::tools::AddSettingsCommands(app, status);
  windrel::tools::AddHistoryCommands(app, status);
  windrel::tools::AddRecipeCommands(app, status);
  windrel::tools::AddJournalCommands(app, status);
  windrel::tools::AddPlantCommands(app, status);
  windrel::tools::AddOperatorsCommands(app, status);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // --help comes this way too, with a success code: the parser prints the help itself.
    if (error.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) return app.exit(error);
    return windrel::tools::ReportArgumentError(app, error);
  }
  return status;
}
