// The associations and talk delay between the registry store and a settings export file.
#pragma once

#include <string>

#include "Status.h"

namespace windrel {

class RegistryStore;

// Writes the stored "CONTROL_DATA" and "ComTalkDelay" (0 when absent) as an export file.
Status ExportStoredAssociations(RegistryStore& store, const std::string& file);

// Reads an export file, runs the association check and, when it passes, writes
// "CONTROL_DATA" and "ComTalkDelay" in one transaction. A station that was never set up gets
// the whole record (see StoreSettingValues), and `whole_record` tells so. A refused file
// changes nothing; the failure holds the reason (the check's own message when the
// associations are refused).
Status ImportAssociations(RegistryStore& store, const std::string& file, bool& whole_record);

}  // namespace windrel
