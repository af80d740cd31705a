/*
 * Tests three argument checkers. Each returns an empty string for acceptable text and a reason for
 * anything else. ExpectVerdicts runs a table of texts through one checker and, for each rejected
 * text, requires that the reason contain a given word, usually the format being described.
 */
#include "ParamArguments.h"

#include <gtest/gtest.h>

namespace windrel::tools {
namespace {

struct ArgumentCase {
  std::string text;
  bool good;
};

// A case counts as accepted exactly when the reason is empty. When the word is "", find always
// succeeds, so a rejected case then has nothing further checked.
void ExpectVerdicts(std::string (*check)(const std::string&),
                    const std::vector<ArgumentCase>& cases, const char* word) {
  for (const ArgumentCase& c : cases) {
    const std::string reason = check(c.text);
    EXPECT_EQ(reason.empty(), c.good) << '"' << c.text << "\": " << reason;
    if (!c.good) {
      EXPECT_NE(reason.find(word), std::string::npos) << reason;
    }
  }
}

// The accepted shape is exactly two digits, a point and two digits. A sign, a comma, a trailing
// space, a missing digit or an extra digit is refused.
TEST(ParamArgumentsTest, ParameterIsTwoDigitsPointTwoDigits) {
  ExpectVerdicts(CheckParameterArgument,
                 {{"01.23", true},
                  {"00.00", true},
                  {"99.99", true},
                  {"1.23", false},
                  {"01.234", false},
                  {"0123", false},
                  {"01,23", false},
                  {"0a.23", false},
                  {"01.2 ", false},
                  {"", false},
                  {"+1.23", false}},
                 "mm.pp");
}

// The accepted shape is one digit, a point and one digit, so "1.10" and the colon form are
// refused.
TEST(ParamArgumentsTest, AddressIsDigitPointDigit) {
  ExpectVerdicts(CheckAddressArgument,
                 {{"1.1", true},
                  {"0.9", true},
                  {"11", false},
                  {"1.10", false},
                  {"a.1", false},
                  {"1:1", false},
                  {"", false}},
                 "g.u");
}

// An empty value and one of 88 characters both pass, while 89 characters fail, so 88 is an
// inclusive limit.
TEST(ParamArgumentsTest, ValueFitsAFrameAndHasOnlyPrintableAscii) {
  ExpectVerdicts(CheckValueArgument,
                 {{"-1", true},
                  {"-34.5", true},
                  {" 0", true},
                  {"", true},
                  {"~anything printable~", true},
                  {std::string(88, '9'), true}},
                 "");
  ExpectVerdicts(CheckValueArgument, {{std::string(89, '9'), false}}, "at most 88");
  // A carriage return, byte 0x04, DEL and bytes above 0x7F are all refused, and they share one
  // reason.
  ExpectVerdicts(CheckValueArgument,
                 {{"+1\r", false}, {"\x04", false}, {"1\x7f", false}, {"\xc3\xa9", false}},
                 "control or non-ASCII");
}

}  // namespace
}  // namespace windrel::tools
