// The --registry option of the commands that work on the station's registry store.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "RegistryStore.h"

namespace windrel::tools {

inline void AddRegistryOption(CLI::App* command, std::string& path) {
  command->add_option("--registry", path,
                      "Registry store file (default: $WINDREL_REGISTRY or the station's store)");
}

// The store the option names, or the station's own when the option was not given.
inline std::string RegistryPathOrDefault(const std::string& path) {
  return path.empty() ? RegistryStore::DefaultPath() : path;
}

}  // namespace windrel::tools
