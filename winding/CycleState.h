// The operator window's state of the winding cycle, in one place so the drive functions can be
// called without the window. The window owns one; the inline mode and the worker threads work
// on the same one.
//
// Sharing between threads: every field here is atomic, because the worker threads (polling,
// pulse, commands, jogs) write what the user-interface thread reads and the other way round.
// No order between two fields is relied on. The recipe's streaming fields (CurrentRow,
// RowToSend, QueueSlot, RowsSent, TraverseMotion in CoilRecipe) stay plain integers; the drive
// functions write them whole through SharedStore (their caller holds DriveLock), and a reader
// without the lock (the stop-line check, the arrow timer) uses SharedLoad. NumRows and RowData
// are written by RUN COIL's first part on the user-interface thread: the worker mode takes
// DriveLock around that copy so that no poll worker streams from a half-copied recipe.
#pragma once

#include <atomic>
#include <cstdint>

#include "StatusTexts.h"

namespace windrel {

struct CycleState {
  std::atomic<std::int32_t> DrivePollingEnabled{0};  // set by RUN COIL, never cleared
  std::atomic<std::int32_t> StopLineReached{0};
  std::atomic<std::int32_t> LastRecipeStopLine{-1};
  std::atomic<std::int32_t> ManualMode{0};
  std::atomic<std::int32_t> ProgramPulse{0};
  std::atomic<std::int32_t> RecipeEditable{1};
  // A finished coil whose flag was written "+0" without an answer: it counts once a read of the
  // flag shows whether the clear arrived.
  std::atomic<std::int32_t> CoilCompletionPending{0};

  // Live values of controls 1 to 5, in their units.
  std::atomic<float> SpindleSpeed{0.0f};
  std::atomic<float> SpindlePosition{0.0f};
  std::atomic<float> Layer{0.0f};
  std::atomic<float> TraversePosition{0.0f};
  std::atomic<float> TraverseSpeed{0.0f};

  std::atomic<std::int32_t> TraverseJogCount{0};
  std::atomic<std::int32_t> SpindleJogCount{0};

  StatusLiveValues Live() const {
    return {SpindleSpeed.load(), SpindlePosition.load(), Layer.load(), TraversePosition.load(),
            TraverseSpeed.load()};
  }
};

}  // namespace windrel
