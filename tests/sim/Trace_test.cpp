#include "Trace.h"

#include <gtest/gtest.h>

#include <fstream>

#include "Frames.h"
#include "TempDir.h"

namespace windrel::sim {
namespace {

using testing::WriteRequest;

struct ShowCase {
  std::string bytes;
  std::string shown;
  friend void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.shown; }
};

class ShowBytes : public ::testing::TestWithParam<ShowCase> {};

TEST_P(ShowBytes, NamesControlCharactersAndHexesTheRest) {
  EXPECT_EQ(ShowLineBytes(GetParam().bytes), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, ShowBytes,
    ::testing::Values(ShowCase{"", ""}, ShowCase{"+1500", "+1500"},
                      ShowCase{std::string("\x04\x05\x02\x03\x06\x15", 6),
                               "<EOT><ENQ><STX><ETX><ACK><NAK>"},
                      ShowCase{std::string("\x00\x01\x1f", 3), "<x00><x01><x1F>"},
                      ShowCase{"\x7f\x80\xff ~", "<x7F><x80><xFF> ~"},
                      ShowCase{WriteRequest("71.65", "+0"), "<EOT>1111<STX>7165+0<ETX>="}));

TEST(TraceLineTest, IsOneJsonObjectWithQuotesAndBackslashesEscaped) {
  const TraceEntry entry{1.5, "a\"b\\c\x04", std::string("\x06", 1)};
  EXPECT_EQ(TraceLine(entry), R"({"t": 1.500000, "request": "a\"b\\c<EOT>", "reply": "<ACK>"})");
}

TEST(TraceFileTest, AppendsLineByLineAndKeepsWhatWasThere) {
  windrel::testing::TempDir dir;
  const std::string path = dir.File("trace.jsonl");
  { std::ofstream(path) << "earlier\n"; }
  std::string error;
  {
    TraceFile file;
    ASSERT_TRUE(file.Open(path, &error)) << error;
    file.Append(TraceEntry{0.25, "x", ""});
    // Flushed per line: readable while the file is still open.
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_EQ(first, "earlier");
    EXPECT_EQ(second, R"({"t": 0.250000, "request": "x", "reply": ""})");
  }
  TraceFile bad;
  EXPECT_FALSE(bad.Open(dir.File("no/such/dir"), &error));
  EXPECT_NE(error.find("cannot open trace file"), std::string::npos) << error;
}

}  // namespace
}  // namespace windrel::sim
