#pragma once

#include <string>

namespace windrel {

// The folder of the running executable, ending in "/"; empty when it cannot be found.
std::string ProgramFolder();

}  // namespace windrel
