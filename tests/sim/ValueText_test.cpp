/*
 * Tests the text form of drive values: parsing text into a scaled whole number at a given count of
 * decimals, formatting it back with a sign style, and checking that both directions agree. It then
 * drives a ParameterTable the way the line and the operator would. This checks the result each
 * write gives, how read-only and missing parameters behave, and how changing decimals or polarity
 * changes what a read shows.
 */
#include "ValueText.h"

#include <gtest/gtest.h>

#include "ParameterTable.h"

namespace windrel::sim {
namespace {

// One parse expectation: the text, how many decimals the parameter has, and the raw number
// expected, or nullopt when the text must be refused.
struct ParseCase {
  std::string text;
  int decimals;
  std::optional<long long> raw;
  // GoogleTest calls PrintTo to name a parameter in its output, so a failing case shows its text
  // and decimals instead of raw bytes.
  friend void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << '"' << c.text << "\" " << c.decimals;
  }
};

class ParseValue : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseValue, GivesTheRawNumberOrRefuses) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(ParseValueText(c.text, c.decimals), c.raw) << '"' << c.text << "\" " << c.decimals;
}

// The raw value is the text with the point removed and then scaled to the decimals. For example,
// "12" at one decimal is padded to "12.0", giving 120. "12.55" at one decimal is refused because
// the extra digit is not zero. A single leading space stands for a plus sign, but two spaces or a
// trailing space are not a number.
INSTANTIATE_TEST_SUITE_P(Texts, ParseValue,
                         ::testing::Values(
                             // What the station writes.
                             ParseCase{"+0", 0, 0}, ParseCase{" 0", 0, 0},
                             ParseCase{"+1500", 0, 1500}, ParseCase{"-1", 0, -1},
                             ParseCase{"42", 0, 42}, ParseCase{"-2147483648", 0, -2147483648LL},
                             // Decimals: fewer digits are padded, extra digits only as zeros.
                             ParseCase{"12.5", 1, 125}, ParseCase{"12", 1, 120},
                             ParseCase{"-0.05", 2, -5}, ParseCase{"12.50", 1, 125},
                             ParseCase{"12.55", 1, std::nullopt}, ParseCase{"3.0", 0, 3},
                             ParseCase{"3.1", 0, std::nullopt},
                             // Not numbers.
                             ParseCase{"", 0, std::nullopt}, ParseCase{"+", 0, std::nullopt},
                             ParseCase{"1e3", 0, std::nullopt}, ParseCase{"12.", 1, std::nullopt},
                             ParseCase{".5", 1, std::nullopt}, ParseCase{"1.2.3", 2, std::nullopt},
                             ParseCase{"++1", 0, std::nullopt}, ParseCase{"1 ", 0, std::nullopt},
                             ParseCase{"  1", 0, std::nullopt}, ParseCase{"0x10", 0, std::nullopt},
                             // Too large for any register, and never an overflow.
                             ParseCase{"99999999999999999999999", 0, std::nullopt}));

// One format expectation: the raw number, its decimals, the sign style and the exact text
// expected.
struct FormatCase {
  long long raw;
  int decimals;
  SignStyle style;
  std::string text;
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.text; }
};

class FormatValue : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatValue, ShowsSignDigitsAndDecimals) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(FormatValueText(c.raw, c.decimals, c.style), c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Values, FormatValue,
    ::testing::Values(FormatCase{0, 0, SignStyle::Bipolar, "+0"},
                      FormatCase{0, 0, SignStyle::Unipolar, " 0"},
                      FormatCase{-7, 0, SignStyle::Bipolar, "-7"},
                      FormatCase{1500, 0, SignStyle::Bipolar, "+1500"},
                      FormatCase{125, 1, SignStyle::Bipolar, "+12.5"},
                      FormatCase{5, 2, SignStyle::Bipolar, "+0.05"},
                      FormatCase{-5, 3, SignStyle::Bipolar, "-0.005"},
                      FormatCase{0, 2, SignStyle::Unipolar, " 0.00"},
                      FormatCase{-2147483648LL, 0, SignStyle::Bipolar, "-2147483648"},
                      FormatCase{2147483647LL, 6, SignStyle::Bipolar, "+2147.483647"}));

// Formats each sample raw value at every decimals setting from 0 to MAX_DECIMALS, then parses the
// text back at the same decimals. It expects the original raw value each time.
TEST(ValueText, EveryFormattedValueParsesBack) {
  for (int decimals = 0; decimals <= MAX_DECIMALS; ++decimals) {
    // The samples include both ends of the 32-bit range and a value with more digits than most
    // decimals settings leave before the point.
    for (long long raw : {0LL, 1LL, -1LL, 99LL, -1000001LL, 2147483647LL, -2147483648LL}) {
      const std::string text = FormatValueText(raw, decimals, SignStyle::Bipolar);
      EXPECT_EQ(ParseValueText(text, decimals), raw) << text;
      // The longest texts are a sign with ten digits, such as "-2147483648", or those ten digits
      // with a point added, such as "+2147.483647". That second form is 12 characters.
      EXPECT_LE(text.size(), 12u) << "does not fit a read buffer: " << text;
    }
  }
}

class ParameterTableTest : public ::testing::Test {
 protected:
  ParameterTable table;
  // An arbitrary parameter reused by each table test below.
  const ParameterId id{1, 23};
};

// A fresh table answers every id, from the lowest to the highest menu, with a bipolar zero.
TEST_F(ParameterTableTest, EveryParameterExistsAndHoldsZero) {
  EXPECT_EQ(table.ReadText({0, 0}), "+0");
  EXPECT_EQ(table.ReadText({99, 99}), "+0");
}

// Each refused write must leave the stored value as it was; the read after the refusals checks
// this.
TEST_F(ParameterTableTest, LineWritesAreRefusedForReasons) {
  EXPECT_EQ(table.WriteFromLine(id, "+5"), WriteResult::Accepted);
  EXPECT_EQ(table.WriteFromLine(id, "five"), WriteResult::NotANumber);
  EXPECT_EQ(table.WriteFromLine(id, "+2147483648"), WriteResult::OutOfRange);
  // At() gives mutable access, so the test can flip the flags directly instead of going through a
  // setter.
  table.At(id).readOnly = true;
  EXPECT_EQ(table.WriteFromLine(id, "+6"), WriteResult::ReadOnly);
  EXPECT_EQ(table.ReadText(id), "+5") << "a refused write changed the value";
  // Whoever runs the drive may still set a read-only parameter.
  EXPECT_EQ(table.SetText(id, "+6"), WriteResult::Accepted);
  EXPECT_EQ(table.ReadText(id), "+6");

  // Once a parameter no longer exists, both write paths report NoSuchParameter and a read gives no
  // text at all.
  table.At(id).exists = false;
  EXPECT_EQ(table.WriteFromLine(id, "+7"), WriteResult::NoSuchParameter);
  EXPECT_EQ(table.SetText(id, "+7"), WriteResult::NoSuchParameter);
  EXPECT_EQ(table.ReadText(id), std::nullopt);
}

// Changing decimals rescales the raw number so the shown value stays the same as far as the new
// decimals allow. For example, +12 at zero decimals becomes raw 1200 at two, and reads "+12.00".
TEST_F(ParameterTableTest, DecimalsKeepTheValue) {
  ASSERT_EQ(table.SetText(id, "+12"), WriteResult::Accepted);
  ASSERT_TRUE(table.SetDecimals(id, 2));
  EXPECT_EQ(table.ReadText(id), "+12.00");
  // At two decimals, -3.25 is stored as raw -325. Going to one decimal drops the last digit and
  // gives -32, shown as "-3.2", not "-3.3".
  ASSERT_EQ(table.SetText(id, "-3.25"), WriteResult::Accepted);
  ASSERT_TRUE(table.SetDecimals(id, 1));
  EXPECT_EQ(table.ReadText(id), "-3.2");
  // Decimals outside 0 to MAX_DECIMALS are refused.
  EXPECT_FALSE(table.SetDecimals(id, MAX_DECIMALS + 1));
  EXPECT_FALSE(table.SetDecimals(id, -1));
}

// A unipolar parameter shows zero as " 0" and refuses negative line writes as out of range. It
// accepts the space-signed text it shows.
TEST_F(ParameterTableTest, UnipolarShowsASpaceAndRefusesNegatives) {
  table.SetUnipolar(id);
  EXPECT_EQ(table.ReadText(id), " 0");
  EXPECT_EQ(table.WriteFromLine(id, "-1"), WriteResult::OutOfRange);
  EXPECT_EQ(table.WriteFromLine(id, " 9"), WriteResult::Accepted);
  EXPECT_EQ(table.ReadText(id), " 9");
}

}  // namespace
}  // namespace windrel::sim
