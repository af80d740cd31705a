// What a poll gives the trends: one sample of the live values it read, at the poll's time.
#pragma once

#include "DriveTick.h"
#include "JournalEntry.h"

namespace windrel {

// A value whose read failed stays out of the sample, so the trend shows a gap there and never
// a zero; a current row outside the recipe (which the poll ignores) stays out too.
journal::Sample PollSample(const PollResult& poll, journal::Time time);

}  // namespace windrel
