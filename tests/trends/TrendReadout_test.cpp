// The values a tapped time reads: from the bucket nearest the time, a range where the value
// moved within it, "no reading" where it was not read or no sample was taken near it.
#include <gtest/gtest.h>

#include "TraceBuilder.h"
#include "TrendReadout.h"
#include "TrendTimes.h"

namespace windrel::trends {
namespace {

using test::At;
using test::SampleRange;
using test::SampleSeries;
using test::TimeZoneScope;
using test::TraceBuilder;
using namespace std::chrono_literals;

// Ten buckets of a second from 14:00:00 UTC: bucket 2 plain, 3 with ranges, 5 without a
// spindle speed, 9 with a negative range; the others hold no sample.
TraceBuilder Builder() {
  TraceBuilder builder(At(14), 10, 1s);
  builder.Bucket(2, 1200.0, 1.25, 3.0, 4.0)
      .Bucket(3, 1200.0, 1.25, 3.0, 4.0)
      .With(SampleSeries::SpindleSpeed, SampleRange{1190.0, 1210.0})
      .With(SampleSeries::TraversePosition, SampleRange{1.19, 1.25})
      .With(SampleSeries::Layer, SampleRange{3.0, 4.0})
      .With(SampleSeries::CurrentRow, SampleRange{4.0, 5.0})
      .Bucket(5, 0.0, 2.5, 3.5, 5.0)
      .With(SampleSeries::SpindleSpeed, std::nullopt)
      .Bucket(9, 0.0, 2.5, 3.0, 5.0)
      .With(SampleSeries::SpindleSpeed, SampleRange{-12.5, 3.0});
  return builder;
}

TEST(ReadoutTest, ReadsEachLaneAndTheRow) {
  TimeZoneScope zone("UTC0");
  const journal::SampleTrace trace = Builder().Build();
  const struct {
    journal::Time time;
    const char* text;
  } cases[] = {
      {At(14, 0, 2) + 500ms,
       "14:00:02  Spindle speed 1200.0 rpm  Traverse position 1.250 in  Layer 3  Row 4"},
      {At(14, 0, 3),
       "14:00:03  Spindle speed 1190.0-1210.0 rpm  Traverse position 1.190-1.250 in  Layer 3-4  "
       "Row 4-5"},
      {At(14, 0, 5),
       "14:00:05  Spindle speed no reading  Traverse position 2.500 in  Layer 3.50  Row 5"},
      {At(14, 0, 9),
       "14:00:09  Spindle speed -12.5 to 3.0 rpm  Traverse position 2.500 in  "
       "Layer 3  Row 5"},
      // Between samples, the one a poll's time away or nearer.
      {At(14, 0, 4) + 600ms,
       "14:00:04  Spindle speed no reading  Traverse position 2.500 in  Layer 3.50  Row 5"},
      {At(14, 0, 7),
       "14:00:07  Spindle speed no reading  Traverse position no reading  Layer no reading  Row "
       "no reading"},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadoutText(trace, c.time), c.text);
}

}  // namespace
}  // namespace windrel::trends
