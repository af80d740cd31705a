#include "Commands.h"

namespace windrel::tools {

// Placeholder until the param commands land.
void AddParamCommands(CLI::App&, int&) {}

}  // namespace windrel::tools
