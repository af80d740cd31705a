/*
 * Makes synthetic trend data for a journal sink. WindingSample works out one poll's values from
 * its index alone, PostWoundCoil posts a coil's start and cycle mark, a run of such samples and
 * the coil's completion, and PostIdleSamples fills time between coils with idle samples.
 * Everything is posted through JournalSink::Post in time order.
 */
#include "TrendJournal.h"

namespace windrel::rig {

namespace {

// The traverse runs across 0 to 12.5 inches and back in this many polls.
constexpr std::int64_t TRAVERSE_POLLS = 200;
constexpr float TRAVERSE_WIDTH = 12.5f;

float TraverseAt(std::int64_t index) {
  // A triangle wave: phases 0 to 99 rise and 100 to 199 fall. Index 50 gives 6.25, index 100 gives
  // 12.5 and index 150 gives 6.25 again.
  const std::int64_t phase = index % TRAVERSE_POLLS;
  const std::int64_t half = TRAVERSE_POLLS / 2;
  const std::int64_t along = phase < half ? phase : TRAVERSE_POLLS - phase;
  return TRAVERSE_WIDTH * static_cast<float>(along) / static_cast<float>(half);
}

}  // namespace

journal::Sample WindingSample(journal::Time time, std::int64_t index, std::int64_t polls, int rows,
                              int failEvery) {
  journal::Sample sample{time};
  // Integer division splits the polls evenly among the rows: 4 rows over 100 polls puts index 30
  // on row 120 / 100 = 1. With no polls the row is 0.
  const std::int64_t row = polls > 0 ? index * rows / polls : 0;
  // With failEvery 3, indices 2, 5, 8 and so on keep the Sample's default spindle speed, which
  // stands for a failed read.
  if (failEvery <= 0 || index % failEvery != failEvery - 1) {
    sample.spindleSpeed = 300.0f + 50.0f * static_cast<float>(row);
  }
  sample.spindlePosition = static_cast<float>(index) * 2.5f;
  // The layer goes up by one every 200 polls, once per full traverse cycle.
  sample.layer = static_cast<float>(index / TRAVERSE_POLLS);
  sample.traversePosition = TraverseAt(index);
  sample.traverseSpeed = (index % TRAVERSE_POLLS) < TRAVERSE_POLLS / 2 ? 30.0f : -30.0f;
  sample.currentRow = static_cast<std::int32_t>(row);
  return sample;
}

PostedCoil PostWoundCoil(journal::JournalSink& journal, const std::string& recipe,
                         const std::vector<std::byte>& krm, int rows, journal::Time start,
                         std::chrono::milliseconds length, int failEvery) {
  journal::CoilStarted coil;
  coil.time = start;
  coil.recipe = recipe;
  coil.krm = krm;
  coil.rows = rows;
  coil.numCoils = 1;
  coil.tensions = {40};
  journal.Post(coil);
  journal.Post(journal::CoilMark{start, journal::CoilMarkKind::CycleStart});
  PostedCoil posted;
  posted.started = start;
  // Any remainder is dropped: a length of 1750 ms gives 3 polls.
  const std::int64_t polls = length / POLL_EVERY;
  journal::Time time = start;
  for (std::int64_t index = 0; index < polls; ++index, time += POLL_EVERY) {
    journal.Post(WindingSample(time, index, polls, rows, failEvery));
  }
  posted.samples = polls;
  // One poll after the last sample: start plus polls × 500 ms.
  posted.ended = time;
  journal.Post(journal::CoilEnded{time, journal::Outcome::Completed});
  return posted;
}

std::int64_t PostIdleSamples(journal::JournalSink& journal, journal::Time from, journal::Time to) {
  std::int64_t posted = 0;
  // Includes `from` and excludes `to`: a 1200 ms gap gives samples at +0, +500 and +1000 ms, and
  // from >= to posts none.
  for (journal::Time time = from; time < to; time += POLL_EVERY, ++posted) {
    journal::Sample sample{time};
    sample.spindleSpeed = 0.0f;
    sample.spindlePosition = 0.0f;
    sample.layer = 0.0f;
    sample.traversePosition = 1.5f;
    sample.traverseSpeed = 0.0f;
    sample.currentRow = -1;
    journal.Post(sample);
  }
  return posted;
}

}  // namespace windrel::rig
