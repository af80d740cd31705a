// windrelctl plant: the plant link's upkeep at the broker.
#include <unistd.h>

#include <iostream>
#include <memory>
#include <string>

#include "CommandFailure.h"
#include "Commands.h"
#include "MessageSink.h"
#include "PlantPassword.h"
#include "PlantRetire.h"
#include "RegistryOption.h"
#include "RegistryStore.h"
#include "StationId.h"
#include "SystemSetup.h"

namespace windrel::tools {

namespace {

// Filled by CLI11 for retire: an optional store path and the required station id.
struct PlantArgs {
  std::string registry;
  std::string stationId;
};

// The settings are read for their values; a store never set up is told as a failure below.
class Silent final : public MessageSink {
 public:
  void ShowMessage(const std::string&) override {}
};

// Checks the id before touching the store, then builds the broker login from the stored settings:
// broker URL, user, CA file, and a password read from a file beside the store. Each failure
// returns before the broker is contacted.
int Retire(const PlantArgs& args) {
  if (Status id = plant::CheckStationId(args.stationId); !id) {
    return ReportFailure("plant", "retire", id, EXIT_BAD_ARGUMENT);
  }
  const std::string path = RegistryPathOrDefault(args.registry);
  RegistryStore store(path);
  Silent silent;
  SystemSetup setup(&store, &silent);
  setup.LoadSettings();
  const std::string brokerText = SystemSetup::TextOf(setup.PlantBroker);
  // An empty PlantBroker, as from a store never set up, fails here rather than connecting
  // anywhere.
  if (brokerText.empty()) {
    return ReportFailure(
        "plant", "retire",
        Status::Failure("no broker is set (PlantBroker): the station's settings name the broker "
                        "to clear the station id at"));
  }
  plant::RetireOptions options;
  if (Status parsed = plant::ParseBrokerUrl(brokerText, options.broker); !parsed) {
    return ReportFailure("plant", "retire", parsed.Context("PlantBroker"));
  }
  options.user = SystemSetup::TextOf(setup.PlantUser);
  options.caFile = SystemSetup::TextOf(setup.PlantCaFile);
  // The password file is found from the same path the store uses, so --registry also selects its
  // password.
  if (Status read = PlantPassword::BesideStore(path).Read(options.password); !read) {
    return ReportFailure("plant", "retire", read);
  }
  options.stationId = args.stationId;
  // Never a station's own client id ("windrel-<id>"), whose session it would take over.
  options.clientId = "windrelctl-" + std::to_string(::getpid());
  const Status retired = plant::RetireStation(options);
  // The cleared topics are printed only when RetireStation succeeded; Finish reports either way.
  if (retired) {
    std::cout << "windrel/" << args.stationId << "/status and windrel/" << args.stationId
              << "/state are cleared at " << options.broker.Text() << ".\n";
  }
  return Finish("plant", "retire", retired);
}

}  // namespace

void AddPlantCommands(CLI::App& app, int& status) {
  // The shared_ptr keeps args alive for the retire callback after this function returns.
  auto args = std::make_shared<PlantArgs>();
  CLI::App* plant = app.add_subcommand("plant", "The plant link's upkeep at the broker");
  plant->require_subcommand(1);

  CLI::App* retire = plant->add_subcommand(
      "retire",
      "Clear what the broker keeps of a station taken out of service: its retained status and "
      "state (empty retained messages), at the broker of the settings, with their login");
  AddRegistryOption(retire, args->registry);
  retire->add_option("ID", args->stationId, "The station id retired (its PlantStationId)")
      ->required();
  retire->callback([args, &status] { status = Retire(*args); });
}

}  // namespace windrel::tools
