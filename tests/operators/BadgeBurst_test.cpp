#include <gtest/gtest.h>

#include "BadgeBurst.h"

namespace windrel::operators {
namespace {

using namespace std::chrono_literals;
using TimePoint = BadgeBurst::TimePoint;

std::optional<std::string> Typed(BadgeBurst& burst, std::string_view keys,
                                 std::chrono::milliseconds gap, TimePoint& at) {
  for (const char c : keys) {
    at += gap;
    burst.Key(c, at);
  }
  at += gap;
  return burst.Enter(at);
}

TEST(BadgeBurstTest, AFastBurstEndedByEnterIsABadge) {
  BadgeBurst burst;
  TimePoint at{};
  EXPECT_EQ(Typed(burst, "CARD-77", 5ms, at), "CARD-77");
  EXPECT_EQ(Typed(burst, "1234", 35ms, at), "1234");
}

TEST(BadgeBurstTest, TypingIsNoBadge) {
  BadgeBurst burst;
  TimePoint at{};
  EXPECT_EQ(Typed(burst, "CARD-77", 120ms, at), std::nullopt);
  EXPECT_EQ(Typed(burst, "123", 5ms, at), std::nullopt);  // too short for a badge
}

TEST(BadgeBurstTest, TheBurstStartsAfterSlowTypingAndEndsAtAnotherKey) {
  BadgeBurst burst;
  TimePoint at{};
  burst.Key('x', at);
  at += 500ms;
  EXPECT_EQ(Typed(burst, "CARD-77", 5ms, at), "CARD-77");
  at += 5ms;
  burst.Key('A', at);
  burst.Key('B', at);
  burst.Other();
  EXPECT_EQ(Typed(burst, "CD", 5ms, at), std::nullopt);
  // A slow Enter after a fast burst is a person's.
  burst.Key('1', at);
  burst.Key('2', at);
  burst.Key('3', at);
  burst.Key('4', at);
  EXPECT_EQ(burst.Enter(at + 200ms), std::nullopt);
}

}  // namespace
}  // namespace windrel::operators
