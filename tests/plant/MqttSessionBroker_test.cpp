// The session against Debian's mosquitto on loopback, read by a real client: acknowledgements,
// order, presence and the last will, refused logins, TLS, an outage, and messages in.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "ChildProcess.h"
#include "MosquittoBroker.h"
#include "MqttSession.h"
#include "SessionFixture.h"
#include "SessionProbe.h"
#include "TempDir.h"
#include "TestMqttClient.h"

namespace windrel::plant::testing {
namespace {

using Kind = PlantLinkState::Kind;

// Copies each message's payload in the order received, so that a test can compare what arrived and
// its order against one list of expected strings.
std::vector<std::string> Payloads(const std::vector<Received>& messages) {
  std::vector<std::string> payloads;
  for (const Received& each : messages) payloads.push_back(each.payload);
  return payloads;
}

// SetUp runs before every test body, so GTEST_SKIP there skips each test of the fixture on a
// machine without the broker instead of failing it.
class MqttSessionBroker : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MosquittoInstalled()) GTEST_SKIP() << MOSQUITTO_MISSING;
  }
};

// Sixty QoS 1 messages must all be acknowledged with their message ids in publish order, and must
// reach a real subscriber in that same order.
TEST_F(MqttSessionBroker, Qos1MessagesAreAcknowledgedAndArriveInOrder) {
  MosquittoBroker broker;
  // The reader subscribes before the session starts; these messages are not retained, so any
  // published before the subscription would never reach it.
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/S1/coil");
  SessionProbe probe;
  MqttSession session(TestSessionOptions(broker.Url(), "S1"), probe.Callbacks());
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online) << broker.Log();

  // More than libmosquitto keeps in flight at once (20), so that some wait in its queue.
  std::vector<int> mids;
  std::vector<std::string> sent;
  for (int coil = 1; coil <= 60; ++coil) {
    sent.push_back("coil " + std::to_string(coil));
    const PublishResult published =
        session.Publish("windrel/S1/coil", sent.back(), Qos::AtLeastOnce, false);
    ASSERT_TRUE(published) << published.refusal;
    mids.push_back(published.mid);
  }
  // WaitForAcknowledged returns ids in the order the acknowledgements came, so comparing with
  // `mids` checks the order as well as the set.
  EXPECT_EQ(probe.WaitForAcknowledged(mids.size()), mids);
  EXPECT_EQ(Payloads(plant.WaitForMessages(sent.size())), sent);
}

// With presence set, the session keeps a retained "online" on the status topic while connected and
// replaces it with a retained "offline" when stopped.
TEST_F(MqttSessionBroker, PresenceIsOnlineWhileConnectedAndOfflineAfterStop) {
  MosquittoBroker broker;
  SessionProbe probe;
  SessionOptions options = TestSessionOptions(broker.Url(), "S1");
  options.presence = Presence{"windrel/S1/status"};
  MqttSession session(options, probe.Callbacks());
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online);

  // The broker holds `online` once a message published after it is acknowledged.
  const PublishResult after = session.Publish("windrel/S1/state", "{}", Qos::AtLeastOnce, false);
  ASSERT_TRUE(after) << after.refusal;
  ASSERT_EQ(probe.WaitForAcknowledged(1), std::vector<int>{after.mid});
  // A consumer that comes later reads the retained value.
  TestMqttClient early(broker.Port(), "early");
  early.Subscribe("windrel/S1/status");
  const std::vector<Received> seen = early.WaitForMessages(1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].payload, "online");
  EXPECT_TRUE(seen[0].retained);

  session.Stop();
  // Stop leaves the state Off by the time it returns; the test reads it at once without waiting on
  // the probe.
  EXPECT_EQ(session.State().kind, Kind::Off);
  EXPECT_EQ(Payloads(early.WaitForMessages(2)), (std::vector<std::string>{"online", "offline"}));
  // A client that subscribes after Stop gets only the retained "offline": the retained value was
  // replaced, not added to.
  TestMqttClient late(broker.Port(), "late");
  late.Subscribe("windrel/S1/status");
  const std::vector<Received> retained = late.WaitForMessages(1);
  ASSERT_EQ(retained.size(), 1u);
  EXPECT_EQ(retained[0].payload, "offline");
  EXPECT_TRUE(retained[0].retained);
}

// The station runs in a child process and is ended with SIGKILL, so it sends no DISCONNECT and the
// "offline" can only come from the will the broker holds for it.
TEST_F(MqttSessionBroker, TheLastWillSaysOfflineWhenTheStationIsKilled) {
  MosquittoBroker broker;
  windrel::testing::ChildProcess station;
  std::string error;
  ASSERT_TRUE(station.Start({PRESENCE_CHILD, broker.Url(), "S7", "windrel/S7/status"}, &error))
      << error;
  // The child prints "online" once connected; waiting for it first means the plant's subscription
  // finds the retained "online".
  ASSERT_EQ(station.ReadLine(), "online");
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/S7/status");
  ASSERT_EQ(Payloads(plant.WaitForMessages(1)), std::vector<std::string>{"online"});

  station.Stop(SIGKILL);
  EXPECT_EQ(Payloads(plant.WaitForMessages(2)), (std::vector<std::string>{"online", "offline"}));
  TestMqttClient late(broker.Port(), "late");
  late.Subscribe("windrel/S7/status");
  EXPECT_EQ(Payloads(late.WaitForMessages(1)), std::vector<std::string>{"offline"});
}

// One login attempt and what it must end in: the link state expected and a piece of text its
// reason must contain.
struct Login {
  const char* user;
  const char* password;
  Kind kind;
  const char* reasonHas;
};

TEST_F(MqttSessionBroker, ABrokerThatRefusesTheLoginSaysWhy) {
  // The broker knows one user, so a wrong password, an unknown user and an anonymous login are all
  // refused by the broker itself.
  MosquittoBroker broker({.users = {{"station", "right horse"}}});
  const Login cases[] = {
      {"station", "right horse", Kind::Online, ""},
      {"station", "wrong horse", Kind::Refused, "not authorised"},
      {"stranger", "right horse", Kind::Refused, "not authorised"},
      {"", "", Kind::Refused, "not authorised"},
  };
  // Each case builds its own probe and session inside the loop; both are destroyed at the end of
  // the iteration, so one case's connection never colours the next.
  for (const Login& each : cases) {
    // Failures inside the loop are labelled with the user and password of the case that failed.
    SCOPED_TRACE(std::string(each.user) + "/" + each.password);
    SessionProbe probe;
    SessionOptions options = TestSessionOptions(broker.Url(), "S1");
    options.user = each.user;
    options.password = each.password;
    MqttSession session(options, probe.Callbacks());
    ASSERT_TRUE(session.Start());
    const PlantLinkState state = probe.WaitForState(each.kind);
    EXPECT_EQ(state.kind, each.kind) << state.reason;
    EXPECT_EQ(Contains(state.reason, each.reasonHas), "");
    // Never the word typed.
    if (std::string(each.password).size() > 0) {
      EXPECT_EQ(state.reason.find(each.password), std::string::npos);
    }
  }
}

TEST_F(MqttSessionBroker, TlsConnectsOnlyWithTheCaThatSignedTheBroker) {
  MosquittoBroker broker({.tls = true});
  windrel::testing::TempDir other;
  const std::string otherCa = MakeTestCa(other.Path().string());
  struct Case {
    std::string caFile;
    Kind kind;
    const char* reasonHas;
  };
  // The wrong CA appears twice so that both parts of the same reason are checked: the station's
  // own words and the TLS library's message.
  const Case cases[] = {
      {broker.CaFile(), Kind::Online, ""},
      {otherCa, Kind::Away, "TLS: the broker's certificate is not trusted"},
      {otherCa, Kind::Away, "OpenSSL says: certificate verify failed"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.caFile);
    SessionProbe probe;
    SessionOptions options = TestSessionOptions(broker.TlsUrl(), "S1");
    options.caFile = each.caFile;
    MqttSession session(options, probe.Callbacks());
    ASSERT_TRUE(session.Start());
    const PlantLinkState state = probe.WaitForState(each.kind);
    EXPECT_EQ(state.kind, each.kind) << state.reason << "\n" << broker.Log();
    EXPECT_EQ(Contains(state.reason, each.reasonHas), "");
  }
}

// A folder of CAs as the system keeps them: each certificate under the hash of its subject.
std::string CaFolderWith(const std::string& folder, const std::string& caFile) {
  // `openssl x509 -hash -noout` prints the subject hash followed by a newline; the name kept is
  // that hash with ".0", the name under which OpenSSL looks a CA up in a hashed folder.
  const windrel::testing::RunResult hash =
      windrel::testing::RunToEnd({"/usr/bin/openssl", "x509", "-hash", "-noout", "-in", caFile});
  EXPECT_EQ(hash.exitCode, 0) << hash.err;
  std::string name = hash.out.substr(0, hash.out.find('\n')) + ".0";
  std::filesystem::copy_file(caFile, folder + "/" + name);
  return folder;
}

TEST_F(MqttSessionBroker, TlsWithoutACaFileTrustsTheCasOfTheSystemsFolder) {
  MosquittoBroker broker({.tls = true});
  windrel::testing::TempDir trusting;
  windrel::testing::TempDir empty;
  struct Case {
    const char* label;
    std::string caFolder;
    Kind kind;
    const char* reasonHas;
  };
  // The first folder holds only the broker's CA, renamed by its hash; the empty folder trusts
  // nothing, so the same broker is refused as untrusted.
  const Case cases[] = {
      {"the broker's CA in the folder", CaFolderWith(trusting.Path().string(), broker.CaFile()),
       Kind::Online, ""},
      {"a folder without it", empty.Path().string(), Kind::Away,
       "TLS: the broker's certificate is not trusted"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.label);
    SessionProbe probe;
    SessionOptions options = TestSessionOptions(broker.TlsUrl(), "S1");
    options.caFolder = each.caFolder;
    MqttSession session(options, probe.Callbacks());
    ASSERT_TRUE(session.Start());
    const PlantLinkState state = probe.WaitForState(each.kind);
    EXPECT_EQ(state.kind, each.kind) << state.reason << "\n" << broker.Log();
    EXPECT_EQ(Contains(state.reason, each.reasonHas), "");
  }
}

TEST_F(MqttSessionBroker, AFailedTlsLoginIsTriedAgain) {
  // Tried again and again, so that a broker whose certificate is put right is reached without
  // restarting the station.
  MosquittoBroker broker({.tls = true});
  windrel::testing::TempDir other;
  SessionProbe probe;
  SessionOptions options = TestSessionOptions(broker.TlsUrl(), "S1");
  options.caFile = MakeTestCa(other.Path().string());
  MqttSession session(options, probe.Callbacks());
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Away).kind, Kind::Away);
  EXPECT_TRUE(broker.WaitForLog("New connection from 127.0.0.1", 3)) << broker.Log();
}

TEST_F(MqttSessionBroker, AMissingCaFileIsRefusedAtStart) {
  windrel::testing::TempDir folder;
  // Port 1 is never contacted: a missing CA file makes Start fail before any connection, so the
  // session is built with empty callbacks and its result comes from Start.
  SessionOptions options = TestSessionOptions("mqtts://127.0.0.1:1", "S1");
  options.caFile = folder.File("plant-ca.pem");
  MqttSession session(options, {});
  const Status started = session.Start();
  ASSERT_FALSE(started);
  EXPECT_EQ(Contains(started.Reason(), "CA file '" + options.caFile + "' is missing"), "");
  EXPECT_EQ(session.State().kind, Kind::Refused);
}

TEST_F(MqttSessionBroker, WithoutACaFileAMissingSystemFolderIsRefusedAtStart) {
  windrel::testing::TempDir folder;
  SessionOptions options = TestSessionOptions("mqtts://127.0.0.1:1", "S1");
  options.caFolder = folder.File("no-certs");
  MqttSession session(options, {});
  const Status started = session.Start();
  ASSERT_FALSE(started);
  EXPECT_EQ(Contains(started.Reason(), "CA folder '" + options.caFolder + "' is missing"), "");
}

TEST_F(MqttSessionBroker, AMessageTheBrokersAccessListDeniesIsRefusedAndTheLinkSaysSo) {
  // The access list has no `user` line, so both lines apply to the anonymous session: it may write
  // only windrel/S1/state and read everything under windrel.
  MosquittoBroker broker({.acl = "topic readwrite windrel/S1/state\ntopic read windrel/#\n"});
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/S1/#");
  SessionProbe probe;
  MqttSession session(TestSessionOptions(broker.Url(), "S1"), probe.Callbacks());
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online) << broker.Log();

  const PublishResult denied = session.Publish("windrel/S1/coil", "c1", Qos::AtLeastOnce, false);
  // Publish itself succeeds; the broker's refusal arrives later through the probe, matched to the
  // message by its id.
  ASSERT_TRUE(denied) << denied.refusal;
  const std::vector<SessionProbe::Refusal> refused = probe.WaitForRefused(1);
  ASSERT_EQ(refused.size(), 1u) << broker.Log();
  EXPECT_EQ(refused[0].mid, denied.mid);
  EXPECT_EQ(refused[0].reason, "not authorised for windrel/S1/coil");
  EXPECT_EQ(PlantLinkStatusText(session.State()),
            "Plant: refused (not authorised for windrel/S1/coil)");
  EXPECT_TRUE(session.State().Trouble());

  // Another topic is taken; the one denied stays on the status line.
  const PublishResult allowed = session.Publish("windrel/S1/state", "{}", Qos::AtLeastOnce, false);
  ASSERT_TRUE(allowed) << allowed.refusal;
  EXPECT_EQ(probe.WaitForAcknowledged(1), std::vector<int>{allowed.mid});
  EXPECT_EQ(PlantLinkStatusText(session.State()),
            "Plant: refused (not authorised for windrel/S1/coil)");

  // The access list put right: the next message on the topic is taken, and the link is online.
  broker.SetAcl("topic readwrite windrel/S1/#\ntopic read windrel/#\n");
  // Publishing before the broker logs the reload could still be judged by the old list, so the
  // test waits for "Reloading config" first.
  ASSERT_TRUE(broker.WaitForLog("Reloading config", 1)) << broker.Log();
  const PublishResult again = session.Publish("windrel/S1/coil", "c2", Qos::AtLeastOnce, false);
  ASSERT_TRUE(again) << again.refusal;
  // WaitForAcknowledged(2) returns every acknowledgement so far, so the earlier `allowed` id comes
  // first.
  EXPECT_EQ(probe.WaitForAcknowledged(2), (std::vector<int>{allowed.mid, again.mid}));
  EXPECT_EQ(session.State(), PlantLinkState::Online());
  // The plant sees "{}" and "c2" only: the denied "c1" was never delivered, and the session did
  // not send it again.
  EXPECT_EQ(Payloads(plant.WaitForMessages(2)), (std::vector<std::string>{"{}", "c2"}));
}

// The logins of `clientId` in the broker's log so far.
int LoginsOf(const MosquittoBroker& broker, const std::string& clientId) {
  const std::string log = broker.Log();
  // Mosquitto logs each accepted login with " as <client id> (", so counting that text counts
  // logins; the closing " (" keeps "S1" from also matching longer ids such as "S10".
  const std::string mark = " as " + clientId + " (";
  int logins = 0;
  // The search restarts one character past each match, so every occurrence is counted once.
  for (std::size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
    ++logins;
  }
  return logins;
}

TEST_F(MqttSessionBroker, TwoStationsWithOneIdAreBothToldAndDoNotFightOverTheSession) {
  MosquittoBroker broker;
  SessionOptions options = TestSessionOptions(broker.Url(), "S1");
  options.presence = Presence{"windrel/S1/status"};
  // 1500 ms is longer than the 500 ms pause at the end, so a session that is waiting out a
  // takeover cannot log in again during the pause.
  options.takenOverWait = std::chrono::milliseconds(1500);
  SessionProbe firstProbe;
  SessionProbe secondProbe;
  MqttSession first(options, firstProbe.Callbacks());
  ASSERT_TRUE(first.Start());
  ASSERT_EQ(firstProbe.WaitForState(Kind::Online).kind, Kind::Online) << broker.Log();

  MqttSession second(options, secondProbe.Callbacks());
  ASSERT_TRUE(second.Start());
  ASSERT_EQ(secondProbe.WaitForState(Kind::Online).kind, Kind::Online) << broker.Log();
  const PlantLinkState firstTold = firstProbe.WaitForState(Kind::Refused);
  ASSERT_EQ(firstTold.kind, Kind::Refused) << broker.Log();
  EXPECT_EQ(
      Contains(firstTold.reason, "another connection with the client id S1 took the session over"),
      "");
  // The reason for a takeover names the PlantStationId setting, so the operator knows which value
  // two stations share.
  EXPECT_EQ(Contains(firstTold.reason, "PlantStationId"), "");

  const PlantLinkState secondTold = secondProbe.WaitForState(Kind::Refused);
  ASSERT_EQ(secondTold.kind, Kind::Refused) << broker.Log();
  EXPECT_EQ(
      Contains(secondTold.reason, "another connection with the client id S1 took the session over"),
      "");
  // The one told last waits before it tries again, and the other is waiting or online: no login
  // follows at once.
  const int logins = LoginsOf(broker, "S1");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(LoginsOf(broker, "S1"), logins) << broker.Log();
}

TEST_F(MqttSessionBroker, AfterAnOutageTheSessionReconnectsAndDeliversWhatWasPublishedMeanwhile) {
  MosquittoBroker broker;
  SessionProbe probe;
  MqttSession session(TestSessionOptions(broker.Url(), "S1"), probe.Callbacks());
  // The subscription is made before Start; after the outage it must be made again on the new
  // connection, which the last message checks.
  ASSERT_TRUE(session.Subscribe("windrel/S1/recipe/put/#", Qos::AtLeastOnce));
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online);

  broker.Stop();
  const PlantLinkState away = probe.WaitForState(Kind::Away);
  ASSERT_EQ(away.kind, Kind::Away);
  EXPECT_EQ(Contains(away.reason, "connection to 127.0.0.1:" + std::to_string(broker.Port())), "");
  // While away, a QoS 0 message is refused, whereas a QoS 1 message is queued to go out after
  // reconnecting.
  EXPECT_FALSE(session.Publish("windrel/S1/live", "{}", Qos::AtMostOnce, false));
  // Retained, so that the test's reader finds it however soon the session is back.
  const PublishResult during =
      session.Publish("windrel/S1/coil", "during the outage", Qos::AtLeastOnce, true);
  ASSERT_TRUE(during) << during.refusal;

  broker.Start();
  // The 2 asks for the second Online in the probe's history, the first being the one before the
  // outage.
  EXPECT_EQ(probe.WaitForState(Kind::Online, 2).kind, Kind::Online);
  EXPECT_EQ(probe.WaitForAcknowledged(1), std::vector<int>{during.mid});
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/S1/coil");
  EXPECT_EQ(Payloads(plant.WaitForMessages(1)), std::vector<std::string>{"during the outage"});
  // The subscription was made again on the new connection.
  plant.Publish("windrel/S1/recipe/put/Solenoid", "rows", false);
  const std::vector<Received> received = probe.WaitForMessages(1);
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(received[0].topic, "windrel/S1/recipe/put/Solenoid");
}

TEST_F(MqttSessionBroker, AMessageLargerThanTakenInIsToldByItsSizeAlone) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  SessionProbe probe;
  SessionOptions options = TestSessionOptions(broker.Url(), "S1");
  // With a limit of 16 bytes, the 17-byte message arrives flagged tooLarge with its size and an
  // empty payload, and the 16-byte one arrives whole: the limit itself is allowed.
  options.maxPayloadIn = 16;
  MqttSession session(options, probe.Callbacks());
  ASSERT_TRUE(session.Subscribe("windrel/S1/recipe/put/+", Qos::AtLeastOnce));
  ASSERT_TRUE(session.Start());
  // These plant messages are not retained, so they are sent only after the broker has logged the
  // session's SUBSCRIBE; earlier ones would be dropped.
  ASSERT_TRUE(broker.WaitForLog("Received SUBSCRIBE from S1", 1)) << broker.Log();
  plant.Publish("windrel/S1/recipe/put/Big", std::string(17, 'x'), false);
  plant.Publish("windrel/S1/recipe/put/Small", std::string(16, 'x'), false);
  const std::vector<MqttMessage> received = probe.WaitForRawMessages(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_TRUE(received[0].tooLarge);
  EXPECT_EQ(received[0].size, 17u);
  EXPECT_TRUE(received[0].payload.empty());
  EXPECT_FALSE(received[1].tooLarge);
  EXPECT_EQ(received[1].size, 16u);
  EXPECT_EQ(received[1].payload.size(), 16u);
}

TEST_F(MqttSessionBroker, MessagesFromThePlantArriveWithTheirRetainedFlag) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Publish("windrel/S1/recipe/put/Early", "kept by the broker", true);
  SessionProbe probe;
  MqttSession session(TestSessionOptions(broker.Url(), "S1"), probe.Callbacks());
  ASSERT_TRUE(session.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online);
  ASSERT_TRUE(session.Subscribe("windrel/S1/recipe/put/+", Qos::AtLeastOnce));
  // Waiting for the retained message before publishing the live one fixes the order in which the
  // two arrive.
  ASSERT_EQ(probe.WaitForMessages(1).size(), 1u);
  // The payload is built with an explicit length of 8 so that its leading NUL byte and its final
  // 0xff byte are kept; the check shows such bytes pass through unchanged.
  plant.Publish("windrel/S1/recipe/put/Late", std::string("\0binary\xff", 8), false);

  const std::vector<Received> received = probe.WaitForMessages(2);
  ASSERT_EQ(received.size(), 2u);
  EXPECT_EQ(received[0].topic, "windrel/S1/recipe/put/Early");
  EXPECT_EQ(received[0].payload, "kept by the broker");
  EXPECT_TRUE(received[0].retained);
  EXPECT_EQ(received[1].topic, "windrel/S1/recipe/put/Late");
  EXPECT_EQ(received[1].payload, std::string("\0binary\xff", 8));
  EXPECT_FALSE(received[1].retained);
}

}  // namespace
}  // namespace windrel::plant::testing
