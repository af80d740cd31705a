// windrelctl: commissioning and maintenance of a KRM Windrel from the command line.
#include "Commands.h"

int main(int argc, char** argv) {
  CLI::App app{"windrelctl: commissioning and maintenance tool of the KRM Windrel station"};
  app.require_subcommand(1);
  int status = 0;
  windrel::tools::AddParamCommands(app, status);
  windrel::tools::AddSettingsCommands(app, status);
  windrel::tools::AddHistoryCommands(app, status);
  windrel::tools::AddRecipeCommands(app, status);
  CLI11_PARSE(app, argc, argv);
  return status;
}
