/*
 * Checks how the simulated drive answers a single request frame. Parse feeds a test frame byte by
 * byte into RequestParser. Answer then passes the request, the drive's address 1.1, a
 * ParameterTable prepared in SetUp and a RecordingProgram to sim::Answer. Each reply is compared
 * with a frame built by the test helpers, the table is read back afterwards, and the recording
 * shows which writes reached the drive program.
 */
#include "DriveResponder.h"

#include <gtest/gtest.h>

#include <vector>

#include "Frames.h"

namespace windrel::sim {
namespace {

using namespace sim::testing;

// Remembers which writes the drive program was told of.
class RecordingProgram : public DriveProgram {
 public:
  void OnWrite(ParameterTable& table, ParameterId id) override {
    // Recorded after the table holds the write, so the text is the stored form, as +0 for a
    // written space 0.
    told.push_back(FormatParameterId(id) + "=" + table.ReadText(id).value_or("?"));
  }
  std::chrono::milliseconds TickPeriod() const override { return std::chrono::milliseconds{0}; }
  void Tick(ParameterTable&, std::chrono::steady_clock::time_point) override {}
  std::vector<std::string> told;
};

Request Parse(const std::string& frame) {
  RequestParser parser;
  std::optional<Request> request;
  // Push yields a request only when a frame completes, so the result after the last byte is the
  // one kept.
  for (char c : frame) request = parser.Push(static_cast<unsigned char>(c));
  EXPECT_TRUE(request.has_value()) << "test frame did not parse";
  // An empty Request keeps the test running after the failed expectation above.
  return request.value_or(Request{});
}

// A drive at 1.1 with a few parameters set up the way the cases need them.
class Responder : public ::testing::Test {
 protected:
  // One parameter per kind of answer: 01.23 plain, 02.10 missing, 03.01 read-only, 04.05 with one
  // decimal, 05.06 unipolar.
  void SetUp() override {
    table.SetText({1, 23}, "+1500");
    table.At({2, 10}).exists = false;
    table.At({3, 1}).readOnly = true;
    table.SetDecimals({4, 5}, 1);
    table.SetText({4, 5}, "-12.5");
    table.SetUnipolar({5, 6});
  }

  std::optional<std::string> Answer(const std::string& frame) {
    return sim::Answer(Parse(frame), DriveAddress{'1', '1'}, table, program);
  }

  ParameterTable table;
  RecordingProgram program;
};

TEST_F(Responder, ReadsInTheDrivesFormats) {
  // The reply of the worked example: value +1500 at 01.23 carries the check 0x2C.
  const std::string reply = ReadReplyFrame("01.23", "+1500");
  // The reply's check byte is compared with a fixed value as well as with the built frame.
  EXPECT_EQ(static_cast<unsigned char>(reply.back()), 0x2C);
  EXPECT_EQ(Answer(ReadRequest("01.23")), reply);
  EXPECT_EQ(Answer(ReadRequest("00.00")), ReadReplyFrame("00.00", "+0"));
  EXPECT_EQ(Answer(ReadRequest("04.05")), ReadReplyFrame("04.05", "-12.5"));
  // A unipolar parameter reads with a space where a signed one has + or -.
  EXPECT_EQ(Answer(ReadRequest("05.06")), ReadReplyFrame("05.06", " 0"));
}

TEST_F(Responder, ReadOfAMissingParameterIsEot) {
  EXPECT_EQ(Answer(ReadRequest("02.10")), Byte(EOT));
}

TEST_F(Responder, RequestsForAnotherDriveGetNoAnswerAndChangeNothing) {
  // Frames addressed to 1.2 or 2.1 get no reply at all, not even NAK.
  EXPECT_EQ(Answer(ReadRequest("01.23", "1.2")), std::nullopt);
  EXPECT_EQ(Answer(WriteRequest("01.23", "+7", "2.1")), std::nullopt);
  EXPECT_EQ(table.ReadText({1, 23}), "+1500");
  EXPECT_TRUE(program.told.empty());
}

struct WriteCase {
  const char* name;
  std::string frame;
  unsigned char reply;
  std::string parameter;
  std::string valueAfter;  // empty: the parameter does not exist
  friend void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }
};

class Writes : public Responder, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(Writes, AnswerAndStore) {
  const WriteCase& c = GetParam();
  EXPECT_EQ(Answer(c.frame), Byte(c.reply));
  const ParameterId id = *ParseParameterId(c.parameter);
  // value_or with an empty string lets a missing parameter match an empty valueAfter.
  EXPECT_EQ(table.ReadText(id).value_or(""), c.valueAfter);
  // Only an accepted write reaches the drive program.
  const std::vector<std::string> expected =
      c.reply == ACK ? std::vector<std::string>{c.parameter + "=" + c.valueAfter}
                     : std::vector<std::string>{};
  EXPECT_EQ(program.told, expected);
}

std::string WithBadCheck(std::string frame) {
  // Flipping one bit of the last byte breaks the frame's check while keeping its length.
  frame.back() = static_cast<char>(frame.back() ^ 0x10);
  return frame;
}

// too_precise sends two decimals to a one-decimal parameter and out_of_range a negative value to a
// unipolar one; both are refused with NAK and keep the stored value.
INSTANTIATE_TEST_SUITE_P(
    Cases, Writes,
    ::testing::Values(
        WriteCase{"accepted", WriteRequest("01.23", "+7"), ACK, "01.23", "+7"},
        WriteCase{"negative", WriteRequest("01.23", "-1"), ACK, "01.23", "-1"},
        WriteCase{"space_sign", WriteRequest("01.23", " 0"), ACK, "01.23", "+0"},
        WriteCase{"decimals", WriteRequest("04.05", "+3.5"), ACK, "04.05", "+3.5"},
        WriteCase{"missing", WriteRequest("02.10", "+1"), EOT, "02.10", ""},
        WriteCase{"read_only", WriteRequest("03.01", "+1"), NAK, "03.01", "+0"},
        WriteCase{"not_a_number", WriteRequest("01.23", "abc"), NAK, "01.23", "+1500"},
        WriteCase{"empty", WriteRequest("01.23", ""), NAK, "01.23", "+1500"},
        WriteCase{"too_precise", WriteRequest("04.05", "+3.55"), NAK, "04.05", "-12.5"},
        WriteCase{"out_of_range", WriteRequest("05.06", "-1"), NAK, "05.06", " 0"},
        WriteCase{"beyond_32_bits", WriteRequest("01.23", "+4294967296"), NAK, "01.23", "+1500"},
        WriteCase{"bad_check", WithBadCheck(WriteRequest("01.23", "+7")), NAK, "01.23", "+1500"},
        // A corrupted frame may name any parameter: the check is refused before existence.
        WriteCase{"bad_check_missing", WithBadCheck(WriteRequest("02.10", "+7")), NAK, "02.10",
                  ""}),
    [](const ::testing::TestParamInfo<WriteCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace windrel::sim
