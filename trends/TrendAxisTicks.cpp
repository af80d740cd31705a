#include "TrendAxisTicks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace windrel::trends {

namespace {

using std::chrono::seconds;

// The least of 1, 2 and 5 times a power of ten that is at least `wanted`.
double RoundStep(double wanted) {
  const double power = std::pow(10.0, std::floor(std::log10(wanted)));
  for (double multiple : {1.0, 2.0, 5.0, 10.0}) {
    // A hair of slack, so that 0.3 / 3 still steps by 0.1 and not by 0.2.
    if (multiple * power >= wanted * (1.0 - 1e-9)) return multiple * power;
  }
  return 10.0 * power;
}

// The steps of a time axis a person reads without counting: a clock's round seconds, minutes
// and hours.
constexpr std::array<int, 18> TIME_STEPS = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                            600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};

std::tm LocalTime(Time time) {
  const std::time_t since =
      std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<seconds>(time));
  std::tm local{};
  localtime_r(&since, &local);
  return local;
}

}  // namespace

ValueScale ScaleFor(double least, double greatest, int maxTicks, double finestStep) {
  ValueScale scale;
  if (!std::isfinite(least) || !std::isfinite(greatest)) return scale;
  if (greatest < least) std::swap(least, greatest);
  maxTicks = std::max(maxTicks, 1);
  // A flat trace sits in the middle of its lane, with room to see that it is flat.
  const double spread =
      greatest > least ? greatest - least : std::max({std::abs(least) * 0.1, finestStep, 1.0});
  const double margin = spread * (greatest > least ? 0.08 : 0.5);
  scale.low = least - margin;
  scale.high = greatest + margin;
  scale.step = std::max(RoundStep((scale.high - scale.low) / maxTicks), finestStep);
  scale.decimals = std::max(0, static_cast<int>(-std::floor(std::log10(scale.step) + 1e-9)));
  // Each tick is a whole number of steps, computed so that it is the double nearest to its
  // decimal: 3 / 10 gives 0.3 where 3 * 0.1 gives 0.30000000000000004.
  const double perUnit = scale.step < 1.0 ? std::round(1.0 / scale.step) : 0.0;
  const auto tickAt = [&](double steps) {
    return perUnit > 0.0 ? steps / perUnit : steps * scale.step;
  };
  for (double steps = std::ceil(scale.low / scale.step); tickAt(steps) <= scale.high; ++steps) {
    scale.ticks.push_back(tickAt(steps));
  }
  return scale;
}

std::string TickLabel(double value, const ValueScale& scale) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", scale.decimals, value);
  // "-0" reads as a value below zero.
  if (std::string_view(text).find_first_not_of("-0.") == std::string_view::npos && text[0] == '-') {
    return text + 1;
  }
  return text;
}

TimeTicks TimeTicksFor(Time from, Time to, int maxTicks) {
  TimeTicks result;
  if (!(from < to)) return result;
  maxTicks = std::max(maxTicks, 1);
  const double length = std::chrono::duration<double>(to - from).count();
  int step = TIME_STEPS.back();
  for (int candidate : TIME_STEPS) {
    if (length / candidate <= maxTicks) {
      step = candidate;
      break;
    }
  }
  // Steps beyond a day count whole days.
  if (length / step > maxTicks)
    step = static_cast<int>(std::ceil(length / maxTicks / 86400)) * 86400;
  result.step = seconds(step);
  result.withSeconds = step < 60;

  // Ticks fall on whole steps of the local clock: with an offset of +05:30 an hourly tick is
  // at 14:00 local, not at 14:30.
  const seconds offset(LocalTime(from).tm_gmtoff);
  const auto start = std::chrono::ceil<seconds>(from.time_since_epoch()) + offset;
  const auto first = (start.count() + step - 1) / step * step;
  for (auto local = seconds(first);; local += result.step) {
    const Time tick(std::chrono::duration_cast<Time::duration>(local - offset));
    if (tick >= to) break;
    result.ticks.push_back(tick);
  }
  return result;
}

std::string ClockText(Time time, bool withSeconds) {
  const std::tm local = LocalTime(time);
  char text[16];
  if (withSeconds) {
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", local.tm_hour, local.tm_min, local.tm_sec);
  } else {
    std::snprintf(text, sizeof text, "%02d:%02d", local.tm_hour, local.tm_min);
  }
  return text;
}

}  // namespace windrel::trends
