/*
 * Checks IsReadReplyComplete, which decides from the bytes received so far whether a read reply
 * has ended. A lone EOT or NAK is complete at once. A reply starting with STX is complete only
 * once its four echo digits, its data, its ETX and the check byte after the ETX have all arrived.
 * Each row is named through CaseName.
 */
#include "ReadReply.h"

#include <gtest/gtest.h>

#include <cctype>

#include "CaseNames.h"
#include "Frames.h"

namespace windrel {
namespace {

using test::Ctl;

// what serves as the case's name and its failure message.
struct CompletionCase {
  const char* what;
  std::string received;
  bool complete;
};

// Prints only the description, so failure output never shows the raw control bytes in received.
void PrintTo(const CompletionCase& row, std::ostream* out) {
  *out << row.what;
}

class ReplyCompletionTest : public ::testing::TestWithParam<CompletionCase> {};

TEST_P(ReplyCompletionTest, EndsTheReadExactlyWhenTheReplyIsWhole) {
  const CompletionCase& c = GetParam();
  const auto* bytes = reinterpret_cast<const unsigned char*>(c.received.data());
  // The size is cast because the function takes an unsigned count.
  EXPECT_EQ(IsReadReplyComplete(bytes, static_cast<unsigned>(c.received.size())), c.complete)
      << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyCompletionTest,
    ::testing::Values(
        CompletionCase{"nothing yet", "", false}, CompletionCase{"lone EOT", Ctl(EOT), true},
        CompletionCase{"lone NAK", Ctl(NAK), true},
        CompletionCase{"echo still arriving", Ctl(STX) + "012", false},
        CompletionCase{"data still arriving", Ctl(STX) + "0123+15", false},
        CompletionCase{"check byte still missing", Ctl(STX) + "0123+15" + Ctl(ETX), false},
        CompletionCase{"whole reply", test::ReadReplyFrame("01.23", "+1500"), true},
        CompletionCase{"whole reply without data", test::ReadReplyFrame("01.23", ""), true},
        // An ETX among the echo digits does not end the data.
        CompletionCase{"ETX inside the echo", Ctl(STX) + "0" + Ctl(ETX) + "23", false},
        CompletionCase{"unknown first byte", "x0123", false}),
    test::CaseName<CompletionCase>);

}  // namespace
}  // namespace windrel
