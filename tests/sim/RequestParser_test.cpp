/*
 * Tests the byte-at-a-time parser that finds read and write requests in the stream from the line.
 * A table of streams checks which requests come out, written compactly by Describe, and how many
 * bytes were dropped as part of no request. Separate tests check a write's raw bytes and check
 * byte, a frame with a wrong check, and the idle state between requests.
 */
#include "RequestParser.h"

#include <gtest/gtest.h>

#include <vector>

#include "Frames.h"

namespace windrel::sim {
namespace {

using namespace sim::testing;

// What a parsed request looked like, compactly: "R 1.1 01.23" or "W 1.1 01.23 +5".
std::string Describe(const Request& r) {
  std::string text = r.kind == Request::Kind::Read ? "R " : "W ";
  text += FormatDriveAddress(r.address) + " " + r.ParameterText();
  // Only writes carry data, so an empty write ends in a trailing space.
  if (r.kind == Request::Kind::Write) text += " " + r.data;
  return text;
}

// Feeds the whole stream and keeps every completed request in arrival order.
std::vector<std::string> ParseAll(RequestParser& parser, const std::string& stream) {
  std::vector<std::string> found;
  for (char c : stream) {
    if (auto r = parser.Push(static_cast<unsigned char>(c))) found.push_back(Describe(*r));
  }
  return found;
}

struct StreamCase {
  const char* name;
  std::string stream;
  std::vector<std::string> requests;
  // Count of bytes the parser dropped because they formed no complete request.
  std::size_t discarded;
  friend void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }
};

class ParserStreams : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ParserStreams, FindsTheRequestsAndDropsTheRest) {
  const StreamCase& c = GetParam();
  RequestParser parser;
  EXPECT_EQ(ParseAll(parser, c.stream), c.requests);
  EXPECT_EQ(parser.Discarded(), c.discarded);
  // Every stream ends either on a complete request or on dropped bytes, so the parser must be back
  // to waiting for EOT.
  EXPECT_TRUE(parser.Idle());
}

// One byte over the data limit; substr(1) gives data exactly at the limit.
const std::string LONG_DATA(MAX_WRITE_DATA + 1, '1');

// Worked counts: the cut read drops 7 bytes (EOT, four address digits, two parameter digits) when
// the next EOT arrives; the cut write drops 12 (EOT, four address digits, STX, four parameter
// digits, +5); the bad address and the missing ENQ each drop 10; the overlong write drops its
// whole frame, 10 header bytes, the data, ETX and the check; the three bytes between the two reads
// are dropped alone.
INSTANTIATE_TEST_SUITE_P(
    Requests, ParserStreams,
    ::testing::Values(
        StreamCase{"read", ReadRequest("01.23"), {"R 1.1 01.23"}, 0},
        StreamCase{"write", WriteRequest("71.65", "+0"), {"W 1.1 71.65 +0"}, 0},
        StreamCase{"empty_write", WriteRequest("01.23", ""), {"W 1.1 01.23 "}, 0},
        StreamCase{"other_address", ReadRequest("99.99", "3.7"), {"R 3.7 99.99"}, 0},
        StreamCase{"back_to_back",
                   ReadRequest("01.23") + WriteRequest("01.24", "-15") + ReadRequest("00.00"),
                   {"R 1.1 01.23", "W 1.1 01.24 -15", "R 1.1 00.00"},
                   0},
        StreamCase{"garbage_before", "xyz\x7f\xff" + ReadRequest("01.23"), {"R 1.1 01.23"}, 5},
        // A request cut short is abandoned at the next EOT, which starts the next request.
        StreamCase{"cut_short_then_request",
                   ReadRequest("01.23").substr(0, 7) + ReadRequest("02.10"),
                   {"R 1.1 02.10"},
                   7},
        StreamCase{"cut_short_write",
                   WriteRequest("01.23", "+5").substr(0, 12) + ReadRequest("01.23"),
                   {"R 1.1 01.23"},
                   12},
        // The group and unit digits come in pairs; a pair that differs is no address.
        StreamCase{"address_pair_differs",
                   Byte(EOT) + "1211" + "0123" + Byte(ENQ) + ReadRequest("01.23"),
                   {"R 1.1 01.23"},
                   10},
        StreamCase{"letter_in_parameter", Byte(EOT) + "1111" + "01a3" + Byte(ENQ), {}, 10},
        StreamCase{"read_without_enquiry",
                   Byte(EOT) + "1111" + "0123" + "X" + ReadRequest("01.23"),
                   {"R 1.1 01.23"},
                   10},
        StreamCase{"write_data_too_long",
                   WriteRequest("01.23", LONG_DATA) + ReadRequest("01.23"),
                   {"R 1.1 01.23"},
                   10 + MAX_WRITE_DATA + 1 + 2},
        StreamCase{"longest_write",
                   WriteRequest("01.23", LONG_DATA.substr(1)),
                   {"W 1.1 01.23 " + LONG_DATA.substr(1)},
                   0},
        StreamCase{"noise_between",
                   ReadRequest("01.23") + "\x06\x15\x02" + ReadRequest("01.24"),
                   {"R 1.1 01.23", "R 1.1 01.24"},
                   3}),
    [](const ::testing::TestParamInfo<StreamCase>& param) {
      // Rows are named by their name field, which must be unique and use only letters, digits and
      // underscores.
      return std::string(param.param.name);
    });

TEST(RequestParser, KeepsTheRequestBytesAndTheCheckOfAWrite) {
  RequestParser parser;
  const std::string frame = WriteRequest("71.65", "+0");
  std::optional<Request> request;
  for (char c : frame) {
    // Push must return nothing before the check byte, the frame's last.
    EXPECT_FALSE(request.has_value()) << "request complete before its last byte";
    request = parser.Push(static_cast<unsigned char>(c));
  }
  ASSERT_TRUE(request.has_value());
  // The request keeps its raw frame bytes and the check byte it received.
  EXPECT_EQ(request->bytes, frame);
  EXPECT_EQ(request->check, 0x3D);
  EXPECT_TRUE(request->CheckMatches());
  EXPECT_EQ(request->Parameter(), (ParameterId{71, 65}));
}

TEST(RequestParser, WriteWithWrongCheckIsParsedButDoesNotMatch) {
  RequestParser parser;
  std::string frame = WriteRequest("01.23", "+1500");
  // Changing the check byte by one still leaves a parseable frame; only CheckMatches shows the
  // mismatch.
  frame.back() = static_cast<char>(frame.back() + 1);
  std::optional<Request> request;
  for (char c : frame) request = parser.Push(static_cast<unsigned char>(c));
  ASSERT_TRUE(request.has_value());
  EXPECT_FALSE(request->CheckMatches());
}

TEST(RequestParser, IsBusyInsideARequestAndIdleBetween) {
  RequestParser parser;
  EXPECT_TRUE(parser.Idle());
  parser.Push(EOT);
  EXPECT_FALSE(parser.Idle());
  // Any byte other than an address digit after EOT abandons the request at once.
  parser.Push('x');  // not an address digit: back to waiting for EOT
  EXPECT_TRUE(parser.Idle());
}

}  // namespace
}  // namespace windrel::sim
