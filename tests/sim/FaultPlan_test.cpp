/*
 * Tests the fault side of the simulator without a pseudo-terminal. ParseFaultOrder turns kind and
 * target text into orders, FaultPlan decides which fault strikes a given request, SpoilReply turns
 * a good reply into the faulty one, and FaultRotation issues one order per period for long runs.
 * Requests come from feeding Frames.h frames through a RequestParser byte by byte, so the plan
 * sees the same Request values the simulator would.
 */
#include "FaultPlan.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "FaultRotation.h"

#include "Frames.h"

namespace windrel::sim {
namespace {

using namespace sim::testing;

// Each Push overwrites the result, so only what the frame's last byte completed is kept; a frame
// that never completes gives a default Request.
Request Parse(const std::string& frame) {
  RequestParser parser;
  std::optional<Request> request;
  for (char c : frame) request = parser.Push(static_cast<unsigned char>(c));
  return request.value_or(Request{});
}

// Records a test failure if the order is refused, yet returns a default order so the test can go
// on.
FaultOrder Order(const char* kind, const char* target) {
  std::string error;
  const std::optional<FaultOrder> order = ParseFaultOrder(kind, target, &error);
  EXPECT_TRUE(order.has_value()) << error;
  return order.value_or(FaultOrder{});
}

TEST(FaultOrders, ParseCountsAndParameters) {
  // An empty target means one strike, a plain count means that many strikes, and mm.pp binds the
  // order to that parameter.
  const FaultOrder once = Order("silence", "");
  EXPECT_EQ(once.kind, FaultKind::Silence);
  EXPECT_EQ(once.count, 1u);
  EXPECT_FALSE(once.parameter.has_value());

  const FaultOrder three = Order("bad-check", "3");
  EXPECT_EQ(three.kind, FaultKind::BadCheck);
  EXPECT_EQ(three.count, 3u);

  const FaultOrder forParameter = Order("cut", "01.23");
  EXPECT_EQ(forParameter.kind, FaultKind::CutShort);
  EXPECT_EQ(forParameter.parameter, (ParameterId{1, 23}));
}

TEST(FaultOrders, RefuseWhatTheyDoNotKnow) {
  for (const auto& [kind, target] : std::vector<std::pair<const char*, const char*>>{
           {"thunder", ""}, {"nak", "0"}, {"nak", "-2"}, {"nak", "1.23"}, {"nak", "3x"}}) {
    std::string error;
    EXPECT_FALSE(ParseFaultOrder(kind, target, &error).has_value()) << kind << " " << target;
    EXPECT_FALSE(error.empty());
  }
}

// FaultKindName and ParseFaultKind must round-trip each of the seven kinds listed.
TEST(FaultOrders, EveryKindHasANameThatParsesBack) {
  for (FaultKind kind :
       {FaultKind::Silence, FaultKind::Nak, FaultKind::WrongEcho, FaultKind::BadCheck,
        FaultKind::Garbage, FaultKind::Late, FaultKind::CutShort}) {
    EXPECT_EQ(ParseFaultKind(FaultKindName(kind)), kind);
  }
}

// Orders strike in the order they were added, each as many times as its count, and the plan is
// empty when all have run out.
TEST(FaultPlanTest, CountedFaultsStrikeInOrderAndRunOut) {
  FaultPlan plan;
  plan.Add(Order("silence", "2"));
  plan.Add(Order("nak", "1"));
  const Request read = Parse(ReadRequest("01.23"));
  EXPECT_EQ(plan.Take(read), FaultKind::Silence);
  EXPECT_EQ(plan.Take(read), FaultKind::Silence);
  EXPECT_EQ(plan.Take(read), FaultKind::Nak);
  EXPECT_EQ(plan.Take(read), std::nullopt);
  EXPECT_TRUE(plan.Empty());
}

TEST(FaultPlanTest, ReplyFaultsOfReadsAreNotUsedUpByWrites) {
  FaultPlan plan;
  plan.Add(Order("wrong-echo", "1"));
  // A wrong-echo order is passed over by a write and kept for the next read, which it then strikes
  // once.
  EXPECT_EQ(plan.Take(Parse(WriteRequest("01.23", "+1"))), std::nullopt);
  EXPECT_EQ(plan.Take(Parse(ReadRequest("01.23"))), FaultKind::WrongEcho);
  EXPECT_EQ(plan.Take(Parse(ReadRequest("01.23"))), std::nullopt);
}

// A parameter order is checked before counted ones and stays after striking; Clear removes it, and
// by then the counted nak has already run out.
TEST(FaultPlanTest, ParameterFaultsStayAndComeFirst) {
  FaultPlan plan;
  plan.Add(Order("nak", "1"));
  plan.Add(Order("garbage", "71.65"));
  const Request flag = Parse(ReadRequest("71.65"));
  EXPECT_EQ(plan.Take(flag), FaultKind::Garbage);
  EXPECT_EQ(plan.Take(flag), FaultKind::Garbage);
  EXPECT_EQ(plan.Take(Parse(ReadRequest("01.23"))), FaultKind::Nak);
  EXPECT_EQ(plan.Take(Parse(ReadRequest("01.23"))), std::nullopt);
  plan.Clear();
  EXPECT_EQ(plan.Take(flag), std::nullopt);
}

// Each spoiled reply must still be what the fault says and nothing else, so that a test of
// the station sees exactly one kind of failure.
TEST(SpoilReplyTest, WrongEchoIsAConsistentReplyForAnotherParameter) {
  // Only the last parameter digit changes, counting up with wraparound (3 becomes 4, 9 becomes 0),
  // and the check is recomputed so that the frame is otherwise valid.
  EXPECT_EQ(SpoilReply(FaultKind::WrongEcho, ReadReplyFrame("01.23", "+5")),
            ReadReplyFrame("01.24", "+5"));
  EXPECT_EQ(SpoilReply(FaultKind::WrongEcho, ReadReplyFrame("01.29", "+5")),
            ReadReplyFrame("01.20", "+5"));
}

TEST(SpoilReplyTest, BadCheckChangesOnlyTheCheck) {
  const std::string good = ReadReplyFrame("71.65", "+0");
  const std::string bad = SpoilReply(FaultKind::BadCheck, good);
  // Same length and same leading bytes, with only the final check byte different.
  ASSERT_EQ(bad.size(), good.size());
  EXPECT_EQ(bad.substr(0, bad.size() - 1), good.substr(0, good.size() - 1));
  EXPECT_NE(bad.back(), good.back());
  EXPECT_GE(static_cast<unsigned char>(bad.back()), 32) << "a check is never a control byte";
}

TEST(SpoilReplyTest, LineFaultsReplaceOrShortenTheReply) {
  const std::string reply = ReadReplyFrame("01.23", "+1500");
  EXPECT_EQ(SpoilReply(FaultKind::Silence, reply), "");
  EXPECT_EQ(SpoilReply(FaultKind::Nak, reply), Byte(NAK));
  EXPECT_EQ(SpoilReply(FaultKind::Late, reply), reply);
  // The +1500 reply is 12 bytes (STX, four digits, five value bytes, ETX, check), so cutting it
  // keeps the first 6; a one-byte ACK halves to nothing.
  EXPECT_EQ(SpoilReply(FaultKind::CutShort, reply), reply.substr(0, reply.size() / 2));
  EXPECT_EQ(SpoilReply(FaultKind::CutShort, Byte(ACK)), "");

  const std::string garbage = SpoilReply(FaultKind::Garbage, reply);
  ASSERT_FALSE(garbage.empty());
  for (unsigned char c : garbage) {
    // Garbage may contain none of the six protocol control bytes, so a station cannot take it for
    // a frame.
    EXPECT_TRUE(c != EOT && c != ENQ && c != STX && c != ETX && c != ACK && c != NAK)
        << "garbage must not look like protocol: " << int(c);
  }
}

TEST(SpoilReplyTest, EchoAndCheckFaultsLeaveOneByteAnswersAlone) {
  // A one-byte answer has no echo and no check to spoil, so it passes unchanged.
  EXPECT_EQ(SpoilReply(FaultKind::WrongEcho, Byte(EOT)), Byte(EOT));
  EXPECT_EQ(SpoilReply(FaultKind::BadCheck, Byte(ACK)), Byte(ACK));
}

// The soak's line: one fault a period, every kind in turn, and a caller that fell behind gets
// no burst of the orders it missed.
TEST(FaultRotation, OneOrderAPeriodOfEachKindInTurn) {
  using namespace std::chrono_literals;
  const FaultRotation::Clock::time_point start{};
  FaultRotation rotation(2s, start);
  // Nothing is due before the first full period of 2 s has passed.
  EXPECT_FALSE(rotation.Due(start).has_value());
  EXPECT_FALSE(rotation.Due(start + 1999ms).has_value());

  std::vector<std::string> kinds;
  for (int period = 1; period <= 8; ++period) {
    // Each multiple of 2 s yields one single-strike order for no parameter, and another call a
    // second later yields nothing.
    const std::optional<FaultOrder> order = rotation.Due(start + period * 2s);
    ASSERT_TRUE(order.has_value()) << period;
    EXPECT_EQ(order->count, 1u);
    EXPECT_FALSE(order->parameter.has_value());
    EXPECT_FALSE(rotation.Due(start + period * 2s + 1s).has_value());
    kinds.push_back(FaultKindName(order->kind));
  }
  // The kinds cycle in a fixed order and begin again with silence after cut.
  EXPECT_EQ(kinds, (std::vector<std::string>{"silence", "nak", "wrong-echo", "bad-check", "garbage",
                                             "late", "cut", "silence"}));

  // Ten periods late: one order now, the next a period on.
  const auto late = start + 36s;
  // The last order came at 16 s; at 36 s only one order is issued, and the schedule restarts from
  // this call, so the next one is due at 38 s.
  EXPECT_TRUE(rotation.Due(late).has_value());
  EXPECT_FALSE(rotation.Due(late + 1s).has_value());
  EXPECT_TRUE(rotation.Due(late + 2s).has_value());
  // Eight orders from the loop plus two after the gap: missed periods are not counted.
  EXPECT_EQ(rotation.Issued(), 10u);
}

}  // namespace
}  // namespace windrel::sim
