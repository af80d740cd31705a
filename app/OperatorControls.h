// The operator window's controls by key, the names of ControlNames.h: the control's object name
// is its key without spaces and signs ("RUN COIL" -> "RUNCOIL"), so tests, UI automation and
// the state tables name controls one way. The tables of which controls change together are
// data here, applied by the window in one place.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "ControlNames.h"
#include "GridRules.h"

namespace windrel::controls {

// The label of a field: its key + " Label".
std::string LabelKey(std::string_view field);
// A control's object name: its key without anything but letters and digits.
std::string ObjectNameFor(std::string_view key);

// What EnableControls changes: with 0 every control of the list is disabled; with 1 they are
// enabled again, except that the traverse slider (a display) stays disabled and RUN COIL, the
// cycle buttons and the jog arrows are left to the commands that own them.
std::span<const ButtonChange> EnableControlsTable(bool enable);

// What start-up disables after the settings are in force: RUN COIL and the jog arrows wait for
// their commands, and at a station that is set up the cycle buttons as well (at one that is
// not, the control group is disabled already).
std::span<const ButtonChange> StartupTable(bool setUp);

}  // namespace windrel::controls
