// The coil folder of a station that was never set up: "coils/" beside the settings store, as an
// installed program's own folder is not writable and holds no data.
#pragma once

#include <string>

#include "Status.h"

namespace windrel {

// The folder, absolute and ending in "/", for the store at `store_path`.
std::string DefaultCoilFolder(const std::string& store_path);

// Creates the default coil folder when `coil_folder` is it and it does not exist yet, so that
// the first recipe saved there finds it. Any other folder is the administrator's and is left
// alone.
Status CreateDefaultCoilFolder(const std::string& coil_folder, const std::string& store_path);

}  // namespace windrel
