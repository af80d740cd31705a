// A readable listing of the settings key, for maintenance.
#pragma once

#include <ostream>
#include <string>

#include "Status.h"

namespace windrel {

class RegistryStore;

// Every value of the settings key decoded by its type (a setting of the table that a set-up
// station has not stored yet with its default, marked so), the associations as a table, the
// state of the two passwords ("set" or "default"; a hash is never shown) and of the plant
// password ("set" or "not set"; never the word). Fails when the store cannot be read.
Status WriteSettingsReport(RegistryStore& store, std::ostream& out);

}  // namespace windrel
