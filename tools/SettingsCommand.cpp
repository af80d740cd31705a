#include "Commands.h"

namespace windrel::tools {

// Placeholder until the settings commands land.
void AddSettingsCommands(CLI::App&, int&) {}

}  // namespace windrel::tools
