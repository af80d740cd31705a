#include "TrendSpan.h"

#include <algorithm>
#include <cmath>

namespace windrel::trends {

namespace {

using std::chrono::milliseconds;

// `length` placed so that it starts at `from` as far as `limits` allow.
TrendSpan Placed(Time from, milliseconds length, const TrendSpan& limits) {
  const milliseconds room = limits.Length();
  if (length >= room) return limits;
  from = std::clamp(from, limits.from, limits.to - length);
  return {from, from + length};
}

}  // namespace

TrendSpan Zoom(const TrendSpan& span, double factor, Time anchor, const TrendSpan& limits) {
  if (!(factor > 0.0) || !std::isfinite(factor)) return span;
  const milliseconds length = span.Length();
  const double wanted = static_cast<double>(length.count()) / factor;
  const milliseconds shortest = std::min<milliseconds>(MIN_SPAN, limits.Length());
  const milliseconds newLength = std::clamp(
      milliseconds(static_cast<std::int64_t>(std::llround(wanted))), shortest, limits.Length());
  // The anchor keeps its place: the same share of the span lies before it after the zoom.
  anchor = std::clamp(anchor, span.from, span.to);
  const double share = length.count() > 0
                           ? static_cast<double>((anchor - span.from) / milliseconds(1)) /
                                 static_cast<double>(length.count())
                           : 0.5;
  const auto before = milliseconds(
      static_cast<std::int64_t>(std::llround(share * static_cast<double>(newLength.count()))));
  return Placed(std::chrono::time_point_cast<Time::duration>(anchor - before), newLength, limits);
}

TrendSpan Pan(const TrendSpan& span, milliseconds by, const TrendSpan& limits) {
  return Placed(span.from + by, span.Length(), limits);
}

}  // namespace windrel::trends
