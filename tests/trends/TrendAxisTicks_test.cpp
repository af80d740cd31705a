// The ticks of a trend chart's axes: value scales with room beyond the values and labels at
// round steps; time ticks at round steps of the local clock, in a zone with a half-hour offset
// too.
#include <gtest/gtest.h>

#include <cmath>

#include "CaseName.h"
#include "TrendAxisTicks.h"
#include "TrendTimes.h"

namespace windrel::trends {
namespace {

using test::At;
using test::TimeZoneScope;
using namespace std::chrono_literals;

struct ScaleCase {
  const char* name;
  double least;
  double greatest;
  int maxTicks;
  double finestStep;
  double step;
  int decimals;
  std::vector<double> ticks;
};

class ValueScaleTest : public testing::TestWithParam<ScaleCase> {};

TEST_P(ValueScaleTest, StepsRoundlyWithRoomAroundTheValues) {
  const ScaleCase& c = GetParam();
  const ValueScale scale = ScaleFor(c.least, c.greatest, c.maxTicks, c.finestStep);
  EXPECT_DOUBLE_EQ(scale.step, c.step);
  EXPECT_EQ(scale.decimals, c.decimals);
  ASSERT_EQ(scale.ticks.size(), c.ticks.size());
  for (std::size_t i = 0; i < c.ticks.size(); ++i) EXPECT_EQ(scale.ticks[i], c.ticks[i]);
  // A stroke at the least or greatest value never lies on the lane's frame.
  EXPECT_LT(scale.low, c.least);
  EXPECT_GT(scale.high, c.greatest);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueScaleTest,
    testing::Values(
        ScaleCase{"SpindleFromStandstill", 0.0, 1200.0, 4, 0.0, 500.0, 0, {0.0, 500.0, 1000.0}},
        ScaleCase{"TraverseAcross", 0.5, 12.0, 4, 0.0, 5.0, 0, {0.0, 5.0, 10.0}},
        ScaleCase{"NarrowRangeNeedsDecimals", 1.19, 1.25, 4, 0.0, 0.02, 2, {1.2, 1.22, 1.24}},
        ScaleCase{"AroundZero", -5.0, 5.0, 4, 0.0, 5.0, 0, {-5.0, 0.0, 5.0}},
        // A flat layer sits mid-lane with its own tick, and a count never steps by a half.
        ScaleCase{"FlatCount", 3.0, 3.0, 4, 1.0, 1.0, 0, {3.0}},
        ScaleCase{"FlatSpeed", 1200.0, 1200.0, 4, 0.0, 50.0, 0, {1150.0, 1200.0, 1250.0}},
        // Tenths are the tenths written in the code, never 0.30000000000000004.
        ScaleCase{"Tenths", 0.1, 0.7, 8, 0.0, 0.1, 1, {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7}}),
    test::CaseName<ScaleCase>);

TEST(ValueScaleTest, ValuesThatAreNoNumbersGiveAScaleStill) {
  const ValueScale scale = ScaleFor(std::nan(""), 1.0, 4);
  EXPECT_LT(scale.low, scale.high);
}

TEST(TickLabelTest, ShowsTheScalesDecimalsAndNoNegativeZero) {
  ValueScale tenths;
  tenths.decimals = 1;
  EXPECT_EQ(TickLabel(1.25, tenths), "1.2");
  EXPECT_EQ(TickLabel(-0.01, tenths), "0.0");
  EXPECT_EQ(TickLabel(-0.5, tenths), "-0.5");
  ValueScale whole;
  EXPECT_EQ(TickLabel(1200.0, whole), "1200");
}

struct TimeCase {
  const char* name;
  const char* zone;
  journal::Time from;
  journal::Time to;
  int maxTicks;
  std::chrono::seconds step;
  bool withSeconds;
  journal::Time first;
  std::size_t count;
};

class TimeTicksTest : public testing::TestWithParam<TimeCase> {};

TEST_P(TimeTicksTest, FallOnRoundStepsOfTheLocalClock) {
  const TimeCase& c = GetParam();
  TimeZoneScope zone(c.zone);
  const TimeTicks ticks = TimeTicksFor(c.from, c.to, c.maxTicks);
  EXPECT_EQ(ticks.step, c.step);
  EXPECT_EQ(ticks.withSeconds, c.withSeconds);
  ASSERT_EQ(ticks.ticks.size(), c.count);
  EXPECT_EQ(ticks.ticks.front(), c.first);
  for (std::size_t i = 1; i < ticks.ticks.size(); ++i) {
    EXPECT_EQ(ticks.ticks[i] - ticks.ticks[i - 1], c.step);
  }
  EXPECT_LE(c.from, ticks.ticks.front());
  EXPECT_LT(ticks.ticks.back(), c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeTicksTest,
    testing::Values(
        // Half an hour, eight ticks at most: every five minutes from 14:05.
        TimeCase{"HalfAnHour", "UTC0", At(14, 2, 31), At(14, 32, 31), 8, 300s, false, At(14, 5), 6},
        // Eight hours: hourly, at whole hours of the local clock, which in a zone of +05:30
        // are half past in UTC.
        TimeCase{"EightHoursUtc", "UTC0", At(6, 10), At(14, 10), 10, 3600s, false, At(7), 8},
        TimeCase{"EightHoursHalfHourZone", "XST-5:30", At(6, 10), At(14, 10), 10, 3600s, false,
                 At(6, 30), 8},
        // Twenty seconds: every two, with seconds in the labels.
        TimeCase{"TwentySeconds", "UTC0", At(14, 0, 0) + 300ms, At(14, 0, 20) + 300ms, 10, 2s, true,
                 At(14, 0, 2), 10},
        // A tick exactly at the start is shown.
        TimeCase{"TickAtTheStart", "UTC0", At(14), At(15), 6, 600s, false, At(14), 6},
        // Four days into three ticks: a step of whole days beyond the table's longest, counted
        // from 1970 (2026-03-01 is an odd day of it).
        TimeCase{"Days", "UTC0", At(0), At(0) + 96h, 3, 172800s, false, At(24), 2}),
    test::CaseName<TimeCase>);

TEST(TimeTicksTest, AnEmptySpanHasNoTicks) {
  EXPECT_TRUE(TimeTicksFor(At(14), At(14), 5).ticks.empty());
  EXPECT_TRUE(TimeTicksFor(At(15), At(14), 5).ticks.empty());
}

TEST(ClockTextTest, IsTheLocalClock) {
  TimeZoneScope zone("XST-5:30");
  EXPECT_EQ(ClockText(At(14, 2, 31), true), "19:32:31");
  EXPECT_EQ(ClockText(At(14, 2, 31) + 999ms, false), "19:32");
}

}  // namespace
}  // namespace windrel::trends
