/*
 * ParseWholeInteger accepts only one optional sign followed by decimal digits that fit in int64,
 * with no spaces or other characters, and reports success through its return value. ToFloat32
 * narrows a double to float, turning values too large into an infinity of the same sign and
 * keeping NaN.
 */
#include "CNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace windrel {
namespace {

TEST(CNumberTest, WholeIntegerTakesOneSignedNumberAndNothingElse) {
  const std::pair<const char*, std::optional<std::int64_t>> cases[] = {
      {"0", 0},
      {"+7", 7},
      {"-3", -3},
      {"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"+-5", std::nullopt},
      {"++5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"1.5", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const auto& [text, expected] : cases) {
    // The value is preset to -1 and compared only when parsing succeeds.
    std::int64_t value = -1;
    const bool ok = ParseWholeInteger(text, value);
    EXPECT_EQ(ok, expected.has_value()) << '"' << text << '"';
    if (ok && expected) {
      EXPECT_EQ(value, *expected) << text;
    }
  }
}

TEST(CNumberTest, FloatBeyondItsRangeBecomesAnInfinityOfItsSign) {
  EXPECT_EQ(ToFloat32(1e39), std::numeric_limits<float>::infinity());
  EXPECT_EQ(ToFloat32(-1e300), -std::numeric_limits<float>::infinity());
  EXPECT_EQ(ToFloat32(3.0e38), 3.0e38f);
  EXPECT_TRUE(std::isnan(ToFloat32(std::nan(""))));
}

}  // namespace
}  // namespace windrel
