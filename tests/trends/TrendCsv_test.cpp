// The shown trace as CSV: the header, a line per filled bucket with its times, its number of
// samples and each value's least and greatest, empty cells for gaps, values as they were taken.
#include <gtest/gtest.h>

#include "TraceBuilder.h"
#include "TrendCsv.h"
#include "TrendTimes.h"

namespace windrel::trends {
namespace {

using test::At;
using test::SampleRange;
using test::SampleSeries;
using test::TimeZoneScope;
using test::TraceBuilder;
using namespace std::chrono_literals;

constexpr const char* HEADER =
    "time_first,time_last,samples,spindle_speed_min,spindle_speed_max,spindle_position_min,"
    "spindle_position_max,layer_min,layer_max,traverse_position_min,traverse_position_max,"
    "traverse_speed_min,traverse_speed_max,current_row_min,current_row_max\n";

TEST(TrendCsvTest, WritesALinePerFilledBucket) {
  TimeZoneScope zone("XST-1");
  TraceBuilder builder(At(14), 100, 2s);
  builder.Bucket(0, 1200.0, 1.25, 3.0, 4.0)
      .Bucket(7, 1200.0, 0.01f, 3.0, 5.0)
      .With(SampleSeries::SpindleSpeed, SampleRange{1190.5, 1210.0})
      .With(SampleSeries::Layer, std::nullopt)
      .With(SampleSeries::SpindlePosition, SampleRange{-0.125, 1e7});
  journal::SampleTrace trace = builder.Build();
  trace.filled[1].last = trace.filled[1].first + 1500ms;
  trace.filled[1].samples = 4;

  EXPECT_EQ(TrendCsv(trace), std::string(HEADER) +
                                 "2026-03-01T15:00:00+01:00,2026-03-01T15:00:00+01:00,1,"
                                 "1200,1200,0,0,3,3,1.25,1.25,30,30,4,4\n"
                                 "2026-03-01T15:00:14+01:00,2026-03-01T15:00:15+01:00,4,"
                                 "1190.5,1210,-0.125,10000000,,,0.01,0.01,30,30,5,5\n");
}

// A value that no float holds (the journal keeps doubles) is written whole, not as a float.
TEST(TrendCsvTest, KeepsEveryDigitAValueHas) {
  TraceBuilder builder(At(14), 10, 1s);
  builder.Bucket(0, 1200.0, 1.25, 3.0, 4.0)
      .With(SampleSeries::TraversePosition, SampleRange{0.1, 2.0 / 3.0});
  const std::string csv = TrendCsv(builder.Build());
  EXPECT_NE(csv.find(",0.1,0.6666666666666666,"), std::string::npos) << csv;
}

TEST(TrendCsvTest, AnEmptyTraceIsItsHeader) {
  EXPECT_EQ(TrendCsv(journal::SampleTrace{}), HEADER);
}

}  // namespace
}  // namespace windrel::trends
