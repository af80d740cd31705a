/*
 * Tests the JSON line written for each trace entry, including escaping and control bytes written
 * by name, and TraceFile, which appends to an existing file, flushes each line, and reports a path
 * it cannot open.
 */
#include "Trace.h"

#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"

namespace windrel::sim {
namespace {

TEST(TraceLineTest, IsOneJsonObjectWithQuotesAndBackslashesEscaped) {
  const TraceEntry entry{1.5, "a\"b\\c\x04", std::string("\x06", 1)};
  // The time is printed with six decimals, quotes and backslashes are escaped, and control bytes
  // appear as names in angle brackets.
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
  // A path inside a missing directory must fail Open with a message.
  EXPECT_FALSE(bad.Open(dir.File("no/such/dir"), &error));
  EXPECT_NE(error.find("cannot open trace file"), std::string::npos) << error;
}

}  // namespace
}  // namespace windrel::sim
