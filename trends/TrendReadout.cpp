/*
 * Formats a tapped time's readout: the clock time with seconds, then for each series in READOUT
 * its name and either the nearest bucket's range or "no reading". FORMS, indexed by the series'
 * number, gives each series its name, decimals and unit. RangeText writes a range only once when
 * both ends read the same.
 */
#include "TrendReadout.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "TrendAxisTicks.h"
#include "TrendBuckets.h"

namespace windrel::trends {

namespace {

using journal::SampleRange;
using journal::SampleSeries;

struct SeriesForm {
  const char* name;
  int decimals;      // -1: whole numbers without decimals, else two decimals
  const char* unit;  // "" for none
};

// By journal::SampleSeries.
constexpr SeriesForm FORMS[journal::SAMPLE_SERIES_COUNT] = {
    {"Spindle speed", 1, " rpm"},    {"Spindle position", 1, " turns"}, {"Layer", -1, ""},
    {"Traverse position", 3, " in"}, {"Traverse speed", 1, " in/min"},  {"Row", -1, ""},
};

const SeriesForm& FormOf(SampleSeries series) {
  return FORMS[static_cast<std::size_t>(series)];
}

// What the readout shows, in its order: the chart's lanes and the row.
constexpr SampleSeries READOUT[] = {SampleSeries::SpindleSpeed, SampleSeries::TraversePosition,
                                    SampleSeries::Layer, SampleSeries::CurrentRow};

std::string Number(double value, int decimals) {
  // With -1, a whole value gets no decimals and any other value gets two: 3.0 reads "3", 2.5 reads
  // "2.50".
  if (decimals < 0) decimals = value == std::round(value) ? 0 : 2;
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

std::string RangeText(const SampleRange& range, int decimals, const char* between) {
  // Both ends then share the decimals: a layer from 3 to 3.5 reads "3.00-3.50", not "3-3.50".
  if (decimals < 0 &&
      (range.least != std::round(range.least) || range.greatest != std::round(range.greatest))) {
    decimals = 2;
  }
  const std::string least = Number(range.least, decimals);
  const std::string greatest = Number(range.greatest, decimals);
  // Equal texts, not equal values, decide: 1200.04 and 1200.01 at one decimal both read "1200.0"
  // and are shown once.
  if (least == greatest) return least;
  // "-1.0--0.5" would read as a subtraction.
  if (range.least < 0.0 || range.greatest < 0.0) between = " to ";
  return least + between + greatest;
}

}  // namespace

std::string SeriesName(SampleSeries series) {
  return FormOf(series).name;
}

std::string ValueText(SampleSeries series, const SampleRange& range, const char* between) {
  const SeriesForm& form = FormOf(series);
  return RangeText(range, form.decimals, between) + form.unit;
}

std::vector<std::string> ReadoutParts(const journal::SampleTrace& trace, Time time) {
  std::vector<std::string> parts{ClockText(time, true)};
  const journal::SampleBucket* bucket = NearestBucket(trace, time);
  for (SampleSeries series : READOUT) {
    std::string part = SeriesName(series);
    part += ' ';
    // Both a bucket and a reading of this series are needed; either one missing gives "no
    // reading".
    if (bucket && (*bucket)[series]) {
      part += ValueText(series, *(*bucket)[series]);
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
