// Builds the winding program from the station's associations, read from its settings store or
// from a settings export file.
#pragma once

#include <memory>
#include <string>

#include "Status.h"
#include "WindingProgram.h"

namespace windrel::sim {

struct WindingSource {
  std::string registryPath;      // the station's settings store
  std::string associationsPath;  // or a settings export file
  bool Given() const { return !registryPath.empty() || !associationsPath.empty(); }
};

// Exactly one source must be given. The program's events go to `tracePath` when not empty.
Status MakeWindingProgram(const WindingSource& source, const WindingOptions& options,
                          const std::string& tracePath, std::shared_ptr<WindingProgram>& out);

}  // namespace windrel::sim
