// The operator window's state of the winding cycle, in one place so that the window's steps and
// the drive functions can be called without the window. It belongs to the window's thread:
// the drive thread never sees it; what a drive job needs of it is copied into the job when the
// job is queued, and what the drive reports comes back as a posted result.
#pragma once

#include <cstdint>

#include "StatusTexts.h"

namespace windrel {

// Where the winding cycle stands as the window knows it. Held: started, then stopped by Cycle
// Stop or a stop line, and not finished; Cycle Start then winds the coil again from its first
// row, over the turns already on it.
enum class CyclePhase { Idle, Running, Held };

struct CycleState {
  std::int32_t DrivePollingEnabled = 0;  // set by RUN COIL, never cleared
  std::int32_t StopLineReached = 0;
  std::int32_t LastRecipeStopLine = -1;
  // The furthest stop-line row reported since RUN COIL or Cycle Start started the drive's pass
  // over the recipe: each stop line is reported once a pass, not again on the rows after it.
  std::int32_t ReportedStopLine = -1;
  std::int32_t ManualMode = 0;
  // Whether the grid and the coil set-up fields take the operator's edits.
  std::int32_t RecipeEditable = 1;
  CyclePhase Cycle = CyclePhase::Idle;

  // Live values of controls 1 to 5 as last read, in their units.
  float SpindleSpeed = 0.0f;
  float SpindlePosition = 0.0f;
  float Layer = 0.0f;
  float TraversePosition = 0.0f;
  float TraverseSpeed = 0.0f;

  std::int32_t TraverseJogCount = 0;
  std::int32_t SpindleJogCount = 0;

  StatusLiveValues Live() const {
    return {SpindleSpeed, SpindlePosition, Layer, TraversePosition, TraverseSpeed};
  }
};

// What the drive side keeps between drive ticks for the program pulse and the coil count.
struct PulseState {
  std::int32_t ProgramPulse = 0;
  // A finished coil whose flag was written "+0" without an answer: it counts once a read of the
  // flag shows whether the clear arrived.
  std::int32_t CoilCompletionPending = 0;
  // A RUN COIL or Cycle Start of this run went to the drive since the last coil counted: only
  // then is a raised coil-complete flag this station's coil. A drive that was winding when an
  // earlier run ended finishes that coil after the start-up transfer empties its queue.
  std::int32_t CoilArmed = 0;
  // A flag raised without an armed coil was reported and its clear is not yet known to have
  // arrived, so the next read of the same flag is cleared again without a second report.
  std::int32_t UnstartedCoilReported = 0;
};

}  // namespace windrel
