// A readable listing of the settings key, for maintenance.
#pragma once

#include <ostream>
#include <string>

#include "Status.h"

namespace windrel {

class RegistryStore;

// Every value of the settings key decoded by its type, the associations as a table, and the
// state of the two passwords ("set" or "default"; a hash is never shown). Fails when the store
// cannot be read.
Status WriteSettingsReport(RegistryStore& store, std::ostream& out);

}  // namespace windrel
