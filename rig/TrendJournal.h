// Samples of a machine at work for tests and benchmarks of the trends: a poll every 500 ms with
// values that move as a winding machine's do (the spindle at its row's speed, the traverse
// going to and fro, the layer counting up), posted to a journal as the station's drive thread
// posts them.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "JournalSink.h"

namespace windrel::rig {

inline constexpr std::chrono::milliseconds POLL_EVERY{500};

// The poll `index` polls after the start of a coil of `rows` rows that lasts `polls` polls; the
// row runs from 0 to rows - 1 in equal stretches. Every `failEvery`-th poll (0: none) failed to
// read its spindle speed.
journal::Sample WindingSample(journal::Time time, std::int64_t index, std::int64_t polls, int rows,
                              int failEvery = 0);

struct PostedCoil {
  journal::Time started;
  journal::Time ended;  // after its last sample
  std::int64_t samples = 0;
};

// RUN COIL at `start`, a sample every poll for `length`, and the coil completed.
PostedCoil PostWoundCoil(journal::JournalSink& journal, const std::string& recipe,
                         const std::vector<std::byte>& krm, int rows, journal::Time start,
                         std::chrono::milliseconds length, int failEvery = 0);

// Samples of an idle machine (no coil running: the row is -1) every poll from `from` up to `to`.
std::int64_t PostIdleSamples(journal::JournalSink& journal, journal::Time from, journal::Time to);

}  // namespace windrel::rig
