// windrelctl history: the production figures as the operator window shows them.
#include <iostream>
#include <memory>
#include <string>

#include "CommandFailure.h"
#include "Commands.h"
#include "ProductionHistory.h"
#include "RegistryOption.h"
#include "RegistryStore.h"
#include "StatusTexts.h"

namespace windrel::tools {

namespace {

int ShowHistory(const std::string& registryPath) {
  RegistryStore store(RegistryPathOrDefault(registryPath));
  History history;
  if (Status loaded = LoadHistory(history, store); !loaded) {
    return ReportFailure("history", "show", loaded);
  }
  const StatusTexts texts = RefreshStatusTexts({}, history, 0, 0.0f);
  std::cout << "Coil Count: " << texts.CoilCount << '\n'
            << "Total Coil Count: " << texts.TotalCoilCount << '\n'
            << "Last Coil Started At:: " << texts.LastCoilStarted << '\n';
  return EXIT_OK;
}

}  // namespace

void AddHistoryCommands(CLI::App& app, int& status) {
  CLI::App* history = app.add_subcommand("history", "Production figures of the station");
  history->require_subcommand(1);

  CLI::App* show = history->add_subcommand(
      "show", "Show the coil count, the total coil count and when the last coil was started");
  auto registryPath = std::make_shared<std::string>();
  AddRegistryOption(show, *registryPath);
  show->callback([registryPath, &status] { status = ShowHistory(*registryPath); });
}

}  // namespace windrel::tools
