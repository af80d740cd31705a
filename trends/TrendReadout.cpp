#include "TrendReadout.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "TrendAxisTicks.h"

namespace windrel::trends {

namespace {

using journal::SampleRange;
using journal::SampleSeries;
using std::chrono::milliseconds;

struct ReadoutField {
  const char* name;
  SampleSeries series;
  int decimals;      // -1: whole numbers without decimals, else two decimals
  const char* unit;  // "" for none
};

constexpr ReadoutField FIELDS[] = {
    {"Spindle speed", SampleSeries::SpindleSpeed, 1, " rpm"},
    {"Traverse position", SampleSeries::TraversePosition, 3, " in"},
    {"Layer", SampleSeries::Layer, -1, ""},
    {"Row", SampleSeries::CurrentRow, -1, ""},
};

std::string Number(double value, int decimals) {
  if (decimals < 0) decimals = value == std::round(value) ? 0 : 2;
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string RangeText(const SampleRange& range, int decimals) {
  if (decimals < 0 &&
      (range.least != std::round(range.least) || range.greatest != std::round(range.greatest))) {
    decimals = 2;
  }
  const std::string least = Number(range.least, decimals);
  const std::string greatest = Number(range.greatest, decimals);
  if (least == greatest) return least;
  // "-1.0--0.5" would read as a subtraction.
  return least + (range.least < 0.0 || range.greatest < 0.0 ? " to " : "-") + greatest;
}

}  // namespace

const journal::SampleBucket* BucketAt(const journal::SampleTrace& trace, Time time) {
  if (trace.buckets < 1 || !(trace.from < trace.to) || time < trace.from || time >= trace.to) {
    return nullptr;
  }
  // Whole milliseconds as the journal cuts its buckets, so both agree on a boundary.
  const auto length = std::chrono::duration_cast<milliseconds>(trace.to - trace.from).count();
  const auto offset = std::chrono::duration_cast<milliseconds>(time - trace.from).count();
  if (length <= 0) return nullptr;
  const int index =
      static_cast<int>(std::min<std::int64_t>(offset * trace.buckets / length, trace.buckets - 1));
  const auto found = std::lower_bound(
      trace.filled.begin(), trace.filled.end(), index,
      [](const journal::SampleBucket& bucket, int wanted) { return bucket.index < wanted; });
  return found != trace.filled.end() && found->index == index ? &*found : nullptr;
}

std::vector<std::string> ReadoutParts(const journal::SampleTrace& trace, Time time) {
  std::vector<std::string> parts{ClockText(time, true)};
  const journal::SampleBucket* bucket = BucketAt(trace, time);
  for (const ReadoutField& field : FIELDS) {
    std::string part = field.name;
    part += ' ';
    if (bucket && (*bucket)[field.series]) {
      part += RangeText(*(*bucket)[field.series], field.decimals);
      part += field.unit;
    } else {
      part += "no reading";
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::string ReadoutText(const journal::SampleTrace& trace, Time time) {
  std::string text;
  for (const std::string& part : ReadoutParts(trace, time)) {
    if (!text.empty()) text += "  ";
    text += part;
  }
  return text;
}

}  // namespace windrel::trends
