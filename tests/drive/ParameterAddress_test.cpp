/*
 * Checks ParameterAddress, a menu and parameter pair written as "MM.PP". The tests cover which
 * texts Parse accepts, how the numeric accessors, Text and the four-character line form agree, how
 * FromText keeps any characters, how Next steps from one address to the next, and that BlockCheck
 * covers only the characters sent on the line.
 */
#include "ParameterAddress.h"

#include <gtest/gtest.h>

#include "DriveProtocol.h"

namespace windrel {
namespace {

// Only five characters with a point in the middle and two digits on each side parse: " 1.23" fails
// on its leading space, "0123" on its length and "01,23" on the separator.
TEST(ParameterAddressTest, ParsesOnlyTwoDigitsAPointAndTwoDigits) {
  const struct {
    const char* text;
    bool parses;
  } cases[] = {
      {"01.23", true},  {"00.00", true},   {"99.99", true}, {"1.23", false},
      {"01.2", false},  {"01.234", false}, {"0123", false}, {"01,23", false},
      {"ab.cd", false}, {" 1.23", false},  {"", false},
  };
  for (const auto& c : cases) {
    const std::optional<ParameterAddress> parsed = ParameterAddress::Parse(c.text);
    EXPECT_EQ(parsed.has_value(), c.parses) << '"' << c.text << '"';
    // A parsed address reads back exactly as written, so "00.00" stays "00.00" and does not shrink
    // to a shorter form.
    if (parsed) {
      EXPECT_EQ(parsed->Text(), c.text);
    }
  }
}

TEST(ParameterAddressTest, NumbersAndTextAgree) {
  const ParameterAddress address(71, 65);
  EXPECT_EQ(address.Text(), "71.65");
  EXPECT_EQ(address.Menu(), 71);
  EXPECT_EQ(address.Parameter(), 65);
  // Number joins the two parts as menu times 100 plus parameter: 71 * 100 + 65 = 7165.
  EXPECT_EQ(address.Number(), 7165);
  EXPECT_EQ(ParameterAddress::Parse("71.65"), address);
  // Text pads each part to two digits, so (1, 5) gives "01.05", and the default address is 0 and
  // 0.
  EXPECT_EQ(ParameterAddress(1, 5).Text(), "01.05");
  EXPECT_EQ(ParameterAddress().Text(), "00.00");
}

TEST(ParameterAddressTest, LineCarriesTheFourDigitsWithoutThePoint) {
  const ParameterAddress address(1, 23);
  // OnLine has no terminating NUL, so only its first four characters are compared.
  EXPECT_EQ(std::string(address.OnLine().data(), 4), "0123");
  EXPECT_EQ(ParameterAddress::FromLine("0123"), address);
}

// An association may hold any five characters; the link sends them unchanged.
TEST(ParameterAddressTest, AnyTextKeepsItsFirstFiveCharacters) {
  // FromText keeps the first five characters without checking them, so "ab.cdef" becomes "ab.cd".
  const ParameterAddress letters = ParameterAddress::FromText("ab.cdef");
  EXPECT_EQ(letters.Text(), "ab.cd");
  EXPECT_EQ(std::string(letters.OnLine().data(), 4), "abcd");
  EXPECT_FALSE(letters.IsNumeric());
  // Next has nothing to step from when the text is not numeric.
  EXPECT_FALSE(letters.Next().has_value());

  // A short text reads as NULs behind its end, never past it.
  const ParameterAddress shortText = ParameterAddress::FromText("7");
  EXPECT_EQ(shortText.Text(), "7");
  // The expected string is built with an explicit length because a plain literal would end at the
  // first NUL.
  EXPECT_EQ(std::string(shortText.OnLine().data(), 4), std::string("7\0\0\0", 4));
}

TEST(ParameterAddressTest, NextCarriesIntoTheMenuAndEndsAfterTheLast) {
  const struct {
    const char* address;
    const char* next;  // nullptr: none
  } cases[] = {{"03.11", "03.12"},
               {"03.99", "04.00"},
               {"09.99", "10.00"},
               {"98.99", "99.00"},
               {"99.99", nullptr}};
  for (const auto& c : cases) {
    // Parse is dereferenced without a check because every address in the table is valid.
    const std::optional<ParameterAddress> next = ParameterAddress::Parse(c.address)->Next();
    // ASSERT stops at a missing or unexpected next address, so next is never read when it is
    // empty.
    ASSERT_EQ(next.has_value(), c.next != nullptr) << c.address;
    if (next) {
      EXPECT_EQ(next->Text(), c.next) << c.address;
    }
  }
}

TEST(ParameterAddressTest, BlockCheckCoversTheDigitsOnTheLine) {
  const auto* data = reinterpret_cast<const unsigned char*>("+1500");
  // The next check uses a text with 'x' where the point goes and expects the same value, which
  // shows that the third character is skipped.
  EXPECT_EQ(BlockCheck(*ParameterAddress::Parse("01.23"), data, 5), 0x2C);
  // The point is never part of the check: a text with another character there checks the same.
  EXPECT_EQ(BlockCheck(ParameterAddress::FromText("01x23"), data, 5), 0x2C);
}

}  // namespace
}  // namespace windrel
