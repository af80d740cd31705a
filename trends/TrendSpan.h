// The stretch of time a trend chart shows, and how panning and zooming move it: by drag, wheel,
// pinch or the view's buttons, all through these functions so that every way of moving it
// keeps the same limits.
#pragma once

#include <chrono>

#include "JournalEntry.h"

namespace windrel::trends {

using journal::Time;

// Zooming in stops at this span: below it a chart shows single polls.
inline constexpr std::chrono::seconds MIN_SPAN{10};

struct TrendSpan {
  Time from;
  Time to;  // from < to
  std::chrono::milliseconds Length() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(to - from);
  }
  bool operator==(const TrendSpan&) const = default;
};

// `span` zoomed by `factor` (> 1 zooms in, < 1 out) around `anchor`, which stays where it is
// on the chart; never shorter than MIN_SPAN nor wider than `limits`, and kept inside them.
TrendSpan Zoom(const TrendSpan& span, double factor, Time anchor, const TrendSpan& limits);
// `span` moved by `by` (positive: later), kept inside `limits` with its length unchanged.
TrendSpan Pan(const TrendSpan& span, std::chrono::milliseconds by, const TrendSpan& limits);

}  // namespace windrel::trends
