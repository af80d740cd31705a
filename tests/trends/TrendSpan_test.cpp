// Zooming and panning a chart's span: the anchor stays where it is on the chart, the span never
// gets shorter than MIN_SPAN, never wider than its limits and never leaves them.
#include <gtest/gtest.h>

#include <limits>

#include "CaseName.h"
#include "TrendSpan.h"
#include "TrendTimes.h"

namespace windrel::trends {
namespace {

using std::chrono::milliseconds;
using test::At;
using namespace std::chrono_literals;

// The limits of every case: two hours of a coil, 14:00 to 16:00.
const TrendSpan LIMITS{At(14), At(16)};

struct ZoomCase {
  const char* name;
  TrendSpan span;
  double factor;
  journal::Time anchor;
  TrendSpan limits;
  TrendSpan expected;
};

class ZoomTest : public testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomTest, GivesTheExpectedSpan) {
  const ZoomCase& c = GetParam();
  EXPECT_EQ(Zoom(c.span, c.factor, c.anchor, c.limits), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomTest,
    testing::Values(
        // 14:30-15:00 in by two around 14:45: 14:37:30-14:52:30.
        ZoomCase{"InAroundTheMiddle",
                 {At(14, 30), At(15)},
                 2.0,
                 At(14, 45),
                 LIMITS,
                 {At(14, 37, 30), At(14, 52, 30)}},
        // The anchor a quarter in stays a quarter in: 14:37:30 - 15 min / 4.
        ZoomCase{"InAroundAQuarter",
                 {At(14, 30), At(15)},
                 2.0,
                 At(14, 37, 30),
                 LIMITS,
                 {At(14, 33, 45), At(14, 48, 45)}},
        // Out by two around 14:40, a third in: 60 min with 20 before the anchor.
        ZoomCase{"OutKeepsTheAnchorsShare",
                 {At(14, 30), At(15)},
                 0.5,
                 At(14, 40),
                 LIMITS,
                 {At(14, 20), At(15, 20)}},
        // A minute zoomed in by 1000 stops at MIN_SPAN, still with the anchor in the middle.
        ZoomCase{"InStopsAtTheShortestSpan",
                 {At(15), At(15, 1)},
                 1000.0,
                 At(15, 0, 30),
                 LIMITS,
                 {At(15, 0, 25), At(15, 0, 35)}},
        // Out beyond the limits gives the limits.
        ZoomCase{"OutStopsAtTheLimits", {At(14, 30), At(15)}, 0.01, At(14, 45), LIMITS, LIMITS},
        // Out near the start: the doubled span is pushed inside the limits, its length kept.
        ZoomCase{"OutAtTheStartStaysInside",
                 {At(14), At(14, 30)},
                 0.5,
                 At(14, 10),
                 LIMITS,
                 {At(14), At(15)}},
        ZoomCase{"OutAtTheEndStaysInside",
                 {At(15, 30), At(16)},
                 0.5,
                 At(15, 50),
                 LIMITS,
                 {At(15), At(16)}},
        // An anchor outside the span is taken at its nearer end.
        ZoomCase{"AnchorOutsideIsTheEdge",
                 {At(14, 30), At(15)},
                 2.0,
                 At(15, 30),
                 LIMITS,
                 {At(14, 45), At(15)}},
        // Limits shorter than MIN_SPAN (a coil of five seconds): the whole coil.
        ZoomCase{"LimitsShorterThanTheShortestSpan",
                 {At(14), At(14, 0, 5)},
                 4.0,
                 At(14, 0, 2),
                 {At(14), At(14, 0, 5)},
                 {At(14), At(14, 0, 5)}},
        // A factor that is no zoom changes nothing.
        ZoomCase{"FactorZeroChangesNothing",
                 {At(14, 30), At(15)},
                 0.0,
                 At(14, 45),
                 LIMITS,
                 {At(14, 30), At(15)}},
        ZoomCase{"FactorNotANumberChangesNothing",
                 {At(14, 30), At(15)},
                 std::numeric_limits<double>::quiet_NaN(),
                 At(14, 45),
                 LIMITS,
                 {At(14, 30), At(15)}}),
    test::CaseName<ZoomCase>);

struct PanCase {
  const char* name;
  TrendSpan span;
  milliseconds by;
  TrendSpan expected;
};

class PanTest : public testing::TestWithParam<PanCase> {};

TEST_P(PanTest, GivesTheExpectedSpan) {
  const PanCase& c = GetParam();
  EXPECT_EQ(Pan(c.span, c.by, LIMITS), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PanTest,
    testing::Values(
        PanCase{"Later", {At(14, 30), At(15)}, 10min, {At(14, 40), At(15, 10)}},
        PanCase{"Earlier", {At(14, 30), At(15)}, -10min, {At(14, 20), At(14, 50)}},
        PanCase{"PastTheEndStopsThere", {At(15), At(15, 30)}, 1h, {At(15, 30), At(16)}},
        PanCase{"PastTheStartStopsThere", {At(14, 30), At(15)}, -1h, {At(14), At(14, 30)}},
        PanCase{
            "ByPartsOfASecond", {At(14, 30), At(15)}, 250ms, {At(14, 30) + 250ms, At(15) + 250ms}},
        // A span wider than its limits (limits that shrank) becomes the limits.
        PanCase{"WiderThanTheLimits", {At(13), At(17)}, 1min, LIMITS}),
    test::CaseName<PanCase>);

// Whatever a gesture does, the span stays inside its limits and no shorter than MIN_SPAN: a
// sweep over factors, anchors and pans from spans at both ends.
TEST(TrendSpanTest, EverySpanStaysInsideAndLongEnough) {
  const TrendSpan starts[] = {
      {At(14), At(14, 0, 10)}, {At(15, 59, 50), At(16)}, LIMITS, {At(14, 10), At(15, 50)}};
  for (const TrendSpan& start : starts) {
    for (double factor : {0.3, 0.9, 1.1, 3.0, 1e6}) {
      for (int eighth = -1; eighth <= 9; ++eighth) {
        const journal::Time anchor = start.from + start.Length() * eighth / 8;
        const TrendSpan zoomed = Zoom(start, factor, anchor, LIMITS);
        SCOPED_TRACE(testing::Message() << "factor " << factor << ", anchor at " << eighth << "/8");
        EXPECT_LE(LIMITS.from, zoomed.from);
        EXPECT_LE(zoomed.to, LIMITS.to);
        EXPECT_GE(zoomed.Length(), MIN_SPAN);
        for (milliseconds by :
             {milliseconds(-3h), milliseconds(-1s), milliseconds(1s), milliseconds(3h)}) {
          const TrendSpan panned = Pan(zoomed, by, LIMITS);
          EXPECT_LE(LIMITS.from, panned.from);
          EXPECT_LE(panned.to, LIMITS.to);
          EXPECT_EQ(panned.Length(), zoomed.Length());
        }
      }
    }
  }
}

}  // namespace
}  // namespace windrel::trends
