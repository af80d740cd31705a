/*
 * Checks ShowLineBytes, which renders raw line bytes as readable text: the six protocol control
 * characters by name in angle brackets, other bytes below 0x20 and from 0x7F up as <x..> with
 * upper-case hex, and printable characters, space included, unchanged.
 */
#include "LineBytes.h"

#include <gtest/gtest.h>

#include <string>

namespace windrel {
namespace {

struct ShowCase {
  std::string bytes;
  std::string shown;
  // gtest prints a row by its expected text, which stays readable where the raw bytes would not.
  friend void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.shown; }
};

class ShowBytes : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowBytes, NamesControlCharactersAndHexesTheRest) {
  EXPECT_EQ(ShowLineBytes(GetParam().bytes), GetParam().shown);
}

// Explicit lengths keep the embedded NUL in the row; the last literal is split because a hex
// escape would swallow the hex digits after it, as \x04 would with 1111.
INSTANTIATE_TEST_SUITE_P(
    Bytes, ShowBytes,
    ::testing::Values(ShowCase{"", ""}, ShowCase{"+1500", "+1500"},
                      ShowCase{std::string("\x04\x05\x02\x03\x06\x15", 6),
                               "<EOT><ENQ><STX><ETX><ACK><NAK>"},
                      ShowCase{std::string("\x00\x01\x1f", 3), "<x00><x01><x1F>"},
                      ShowCase{"\x7f\x80\xff ~", "<x7F><x80><xFF> ~"},
                      // A write request of 71.65 = +0 at address 1.1, its check byte printable.
                      ShowCase{"\x04"
                               "1111\x02"
                               "7165+0\x03=",
                               "<EOT>1111<STX>7165+0<ETX>="}));

}  // namespace
}  // namespace windrel
