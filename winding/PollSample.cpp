/*
 * Copies the five polled values into a journal sample at the given time. The current row is copied
 * only when the poll read it.
 */
#include "PollSample.h"

namespace windrel {

journal::Sample PollSample(const PollResult& poll, journal::Time time) {
  journal::Sample sample;
  sample.time = time;
  sample.spindleSpeed = poll.values[0];
  sample.spindlePosition = poll.values[1];
  sample.layer = poll.values[2];
  sample.traversePosition = poll.values[3];
  sample.traverseSpeed = poll.values[4];
  if (poll.currentRowRead) sample.currentRow = poll.currentRow;
  return sample;
}

}  // namespace windrel
