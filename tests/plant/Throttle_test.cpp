// "On every change, at most once an interval", on a fake clock.
#include <gtest/gtest.h>

#include <optional>

#include "Throttle.h"

namespace windrel::plant {
namespace {

using std::chrono::milliseconds;

class ThrottleTest : public ::testing::Test {
 protected:
  ThrottleClock::time_point At(int ms) const { return start + milliseconds(ms); }

  const ThrottleClock::time_point start = ThrottleClock::time_point() + std::chrono::hours(1);
  Throttle<int> throttle{milliseconds(500)};
};

TEST_F(ThrottleTest, FirstChangeGoesAtOnceAndTheNewestOfABurstGoesAfterTheInterval) {
  EXPECT_EQ(throttle.Offer(1, At(0)), 1);
  EXPECT_EQ(throttle.Offer(2, At(10)), std::nullopt);
  EXPECT_EQ(throttle.Offer(3, At(20)), std::nullopt);
  EXPECT_EQ(throttle.DueAt(), At(500));
  EXPECT_EQ(throttle.Due(At(499)), std::nullopt);
  EXPECT_EQ(throttle.Due(At(500)), 3);
  // Sent once: nothing waits any more.
  EXPECT_EQ(throttle.Due(At(600)), std::nullopt);
  EXPECT_EQ(throttle.DueAt(), std::nullopt);
}

TEST_F(ThrottleTest, TheIntervalCountsFromTheTrailingSend) {
  ASSERT_EQ(throttle.Offer(1, At(0)), 1);
  ASSERT_EQ(throttle.Offer(2, At(100)), std::nullopt);
  ASSERT_EQ(throttle.Due(At(700)), 2);  // late: the interval counts from 700
  EXPECT_EQ(throttle.Offer(3, At(900)), std::nullopt);
  EXPECT_EQ(throttle.DueAt(), At(1200));
}

TEST_F(ThrottleTest, AChangeAfterAQuietIntervalGoesAtOnceAndSupersedesOneWaiting) {
  ASSERT_EQ(throttle.Offer(1, At(0)), 1);
  EXPECT_EQ(throttle.Offer(2, At(1000)), 2);
  ASSERT_EQ(throttle.Offer(3, At(1100)), std::nullopt);
  // Nobody asked for the waiting value in time; a newer one goes in its place.
  EXPECT_EQ(throttle.Offer(4, At(1700)), 4);
  EXPECT_EQ(throttle.Due(At(1800)), std::nullopt);
}

TEST_F(ThrottleTest, DropForgetsWhatWaitsAndSentAtCountsAnOutsideSend) {
  ASSERT_EQ(throttle.Offer(1, At(0)), 1);
  ASSERT_EQ(throttle.Offer(2, At(100)), std::nullopt);
  throttle.Drop();
  EXPECT_EQ(throttle.DueAt(), std::nullopt);
  EXPECT_EQ(throttle.Due(At(1000)), std::nullopt);

  throttle.SentAt(At(2000));
  EXPECT_EQ(throttle.Offer(3, At(2100)), std::nullopt);
  EXPECT_EQ(throttle.Due(At(2500)), 3);
}

}  // namespace
}  // namespace windrel::plant
