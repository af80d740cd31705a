#include "Commands.h"

namespace windrel::tools {

// Placeholder until the recipe commands land.
void AddRecipeCommands(CLI::App&, int&) {}

}  // namespace windrel::tools
