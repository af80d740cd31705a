// Where a trend chart puts its ticks: a lane's value scale, with a margin beyond its least and
// greatest values and labels at round steps, and the time axis at round steps of the local
// clock (whole seconds, minutes or hours, as the span asks).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "JournalEntry.h"

namespace windrel::trends {

using journal::Time;

struct ValueScale {
  double low = 0.0;           // the lane's bottom edge
  double high = 1.0;          // its top edge; low < high
  double step = 1.0;          // between two ticks: 1, 2 or 5 times a power of ten
  int decimals = 0;           // that a tick label needs to show the step
  std::vector<double> ticks;  // the multiples of `step` from low to high
};

// A lane's scale for values from `least` to `greatest`, with at most about `maxTicks` ticks
// and none closer than `finestStep` (1 for a count such as the layer, 0 for any).
ValueScale ScaleFor(double least, double greatest, int maxTicks, double finestStep = 0.0);

// A tick's label: `value` with the scale's decimals ("1200", "1.25").
std::string TickLabel(double value, const ValueScale& scale);

struct TimeTicks {
  std::chrono::seconds step{1};
  bool withSeconds = true;  // the labels need seconds (the step is under a minute)
  std::vector<Time> ticks;  // from <= tick < to, at whole steps of the local clock
};

// The roundest step of the local clock that puts at most `maxTicks` ticks into from .. to.
TimeTicks TimeTicksFor(Time from, Time to, int maxTicks);

// `time` on the local clock: "14:02" or "14:02:31".
std::string ClockText(Time time, bool withSeconds);

}  // namespace windrel::trends
