// windrelctl history: the production figures as the operator window shows them.
#include <iostream>
#include <memory>
#include <string>

#include "CommandFailure.h"
#include "Commands.h"
#include "HistoryLines.h"
#include "RegistryOption.h"
#include "RegistryStore.h"

namespace windrel::tools {

void AddHistoryCommands(CLI::App& app, int& status) {
  CLI::App* history = app.add_subcommand("history", "Production figures of the station");
  history->require_subcommand(1);

  CLI::App* show = history->add_subcommand(
      "show", "Show the coil count, the total coil count and when the last coil was started");
  // Held in a shared_ptr so that the callback, which runs after parsing, owns the string the
  // option fills.
  auto registryPath = std::make_shared<std::string>();
  AddRegistryOption(show, *registryPath);
  show->callback([registryPath, &status] {
    RegistryStore store(RegistryPathOrDefault(*registryPath));
    // status is captured by reference and must outlive parsing; a failed load becomes a failure
    // line with EXIT_FAILED.
    status = Finish("history", "show", WriteHistoryLines(store, std::cout));
  });
}

}  // namespace windrel::tools
