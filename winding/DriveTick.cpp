#include "DriveTick.h"

namespace windrel {

DriveTickResult DriveTick(const DriveAccess& access, bool controlDataLoaded, CoilRecipe& recipe,
                          CycleState& state) {
  DriveTickResult result;
  if (!controlDataLoaded) return result;
  if (state.DrivePollingEnabled == 1) {
    access.link.Flush();
    result.polled = true;
    result.poll = PollPass(access, recipe, state);
    result.stopLine = StopLineCheck(recipe, state);
  }
  result.pulse = PulsePass(access, state);
  return result;
}

}  // namespace windrel
