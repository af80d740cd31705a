// The session when the broker is away or broken: nothing listening, a listener that never
// answers, a broker that stops reading. The station is told why, and Publish returns at once
// with the message queued or refused, never waiting for the network.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "FakeBrokers.h"
#include "MosquittoBroker.h"
#include "MqttSession.h"
#include "SessionFixture.h"
#include "SessionProbe.h"

namespace windrel::plant::testing {
namespace {

using Kind = PlantLinkState::Kind;

std::string Loopback(int port) {
  return "mqtt://127.0.0.1:" + std::to_string(port);
}

TEST(MqttSessionTrouble, NothingListeningIsAwayWithConnectionRefused) {
  const int port = FreeLoopbackPort();
  SessionProbe probe;
  MqttSession session(TestSessionOptions(Loopback(port), "S1"), probe.Callbacks());
  ASSERT_TRUE(session.Start());
  const PlantLinkState away = probe.WaitForState(Kind::Away);
  ASSERT_EQ(away.kind, Kind::Away);
  EXPECT_EQ(Contains(away.reason, "connection refused by 127.0.0.1:" + std::to_string(port)), "");
  EXPECT_EQ(PlantLinkStatusText(session.State()), "Plant: away (" + away.reason + ")");

  const PublishResult live = session.Publish("windrel/S1/live", "{}", Qos::AtMostOnce, false);
  EXPECT_EQ(live.refusal, "the plant link is not online");
  EXPECT_TRUE(session.Publish("windrel/S1/coil", "{}", Qos::AtLeastOnce, false));
}

TEST(MqttSessionTrouble, AListenerThatNeverAnswersIsAwayAfterTheKeepalive) {
  SilentListener silent;
  SessionProbe probe;
  SessionOptions options = TestSessionOptions(Loopback(silent.Port()), "S1");
  options.maxUnacknowledged = 3;
  MqttSession session(options, probe.Callbacks());
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Connecting).kind, Kind::Connecting);

  // While the login waits for an answer: QoS 0 is refused, QoS 1 kept up to its cap.
  EXPECT_FALSE(session.Publish("windrel/S1/live", "{}", Qos::AtMostOnce, false));
  for (int coil = 1; coil <= 3; ++coil) {
    const PublishResult kept = session.Publish("windrel/S1/coil", "{}", Qos::AtLeastOnce, false);
    EXPECT_TRUE(kept) << kept.refusal;
  }
  const PublishResult fourth = session.Publish("windrel/S1/coil", "{}", Qos::AtLeastOnce, false);
  EXPECT_EQ(fourth.refusal, "3 messages wait for the broker's acknowledgement");

  const PlantLinkState away = probe.WaitForState(Kind::Away);
  ASSERT_EQ(away.kind, Kind::Away);
  EXPECT_EQ(Contains(away.reason, "did not answer within 5 s"), "");
  session.Stop();
  EXPECT_EQ(session.State().kind, Kind::Off);
}

TEST(MqttSessionTrouble, ABrokerThatStopsReadingCapsTheLiveValuesWaiting) {
  StalledBroker stalled;
  SessionProbe probe;
  SessionOptions options = TestSessionOptions(Loopback(stalled.Port()), "S1");
  options.maxUnsentQos0 = 16;
  MqttSession session(options, probe.Callbacks());
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online);

  // Far more than the socket's buffers hold: the socket fills, the network thread stops
  // writing, and Publish refuses once the cap is reached instead of queueing without end.
  const std::string sample(64 * 1024, 'v');
  std::string refusal;
  for (int poll = 0; poll < 1000 && refusal.empty(); ++poll) {
    refusal = session.Publish("windrel/S1/live", sample, Qos::AtMostOnce, false).refusal;
  }
  EXPECT_EQ(refusal, "the broker takes no messages: 16 wait to be sent");
}

TEST(MqttSessionTrouble, ABrokerOfMqtt311OnlyIsSpokenToIn311) {
  ScriptedBroker broker({.speaksMqtt5 = false});
  SessionProbe probe;
  MqttSession session(TestSessionOptions(Loopback(broker.Port()), "S1"), probe.Callbacks());
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online);
  EXPECT_EQ(broker.Logins(), std::vector<int>{4});
  for (const PlantLinkState& state : probe.States()) EXPECT_NE(state.kind, Kind::Refused);
  const PublishResult sent = session.Publish("windrel/S1/coil", "c1", Qos::AtLeastOnce, false);
  ASSERT_TRUE(sent) << sent.refusal;
  EXPECT_EQ(probe.WaitForAcknowledged(1), std::vector<int>{sent.mid});
}

TEST(MqttSessionTrouble, WhatIsSentAgainAndNeverAcknowledgedIsGivenUpWithANewSession) {
  // The first connection ends with three messages unacknowledged; the broker that takes the
  // reconnect never acknowledges them when they come again.
  ScriptedBroker broker({.dropFirstAfter = 3, .ignoreResent = true});
  SessionProbe probe;
  SessionOptions options = TestSessionOptions(Loopback(broker.Port()), "S1");
  options.resendTimeout = std::chrono::seconds(1);
  MqttSession session(options, probe.Callbacks());
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online);
  std::vector<int> before;
  for (const char* coil : {"c1", "c2", "c3"}) {
    const PublishResult sent = session.Publish("windrel/S1/coil", coil, Qos::AtLeastOnce, false);
    ASSERT_TRUE(sent) << sent.refusal;
    before.push_back(sent.mid);
  }

  // Online again after the drop, then made anew, and online once more.
  ASSERT_EQ(probe.WaitForState(Kind::Online, 3).kind, Kind::Online);
  EXPECT_EQ(probe.Lost(), 1u);
  const PlantLinkState away = probe.WaitForState(Kind::Away, 2);
  EXPECT_EQ(Contains(away.reason,
                     "3 messages sent again after the reconnect were not "
                     "acknowledged within 1 s"),
            "");
  EXPECT_GE(broker.Ignored(), 1);
  EXPECT_EQ(broker.Logins().size(), 3u);

  // The new session takes messages again, under ids never used before.
  const PublishResult after = session.Publish("windrel/S1/coil", "c4", Qos::AtLeastOnce, false);
  ASSERT_TRUE(after) << after.refusal;
  EXPECT_EQ(std::count(before.begin(), before.end(), after.mid), 0);
  EXPECT_EQ(probe.WaitForAcknowledged(1), std::vector<int>{after.mid});
  EXPECT_EQ(broker.Acknowledged(), std::vector<std::string>{"c4"});
}

TEST(MqttSessionTrouble, ABrokerThatSaysTheSessionWasTakenOverIsNotFoughtFor) {
  ScriptedBroker broker({.disconnectFirstWith = 0x8E});
  SessionProbe probe;
  SessionOptions options = TestSessionOptions(Loopback(broker.Port()), "windrel-w7");
  options.takenOverWait = std::chrono::minutes(5);
  MqttSession session(options, probe.Callbacks());
  ASSERT_TRUE(session.Start());
  const PlantLinkState told = probe.WaitForState(Kind::Refused);
  ASSERT_EQ(told.kind, Kind::Refused);
  EXPECT_EQ(told.reason,
            "another connection with the client id windrel-w7 took the session over: two "
            "stations with one PlantStationId? Give each its own; tried again in 5 min");
  // It waits out the five minutes instead of logging in again at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(broker.Logins().size(), 1u);
  session.Stop();
  EXPECT_EQ(session.State().kind, Kind::Off);
}

}  // namespace
}  // namespace windrel::plant::testing
