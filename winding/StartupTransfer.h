// The start-up transfer: puts the drive program's registers into a known state when the
// operator window comes up (traverse limits, program-state flag, every command, jog, group-write,
// row-queue and error register cleared). Runs once, before the timers start.
#pragma once

#include "CoilRecipe.h"
#include "DriveAccess.h"
#include "SystemSetup.h"

namespace windrel {

// Nothing is written unless the associations are loaded. Successes are logged (no suspension).
// Sets the recipe's RowsSent, RowToSend and QueueSlot to 0.
void StartupTransfer(const DriveAccess& access, const SystemSetup& setup, CoilRecipe& recipe);
// The same from copies of the settings it reads, for the drive thread.
void StartupTransfer(const DriveAccess& access, bool controlDataLoaded, const SystemLimits& limits,
                     CoilRecipe& recipe);

}  // namespace windrel
