#include "Commands.h"

namespace windrel::tools {

// Placeholder until the history commands land.
void AddHistoryCommands(CLI::App&, int&) {}

}  // namespace windrel::tools
