// Retiring a station id against Debian's mosquitto on loopback: its retained status and state
// are cleared and nothing else, a broker that refuses says so, and windrelctl does it with the
// station's settings.
#include "PlantRetire.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "MosquittoBroker.h"
#include "RegistryStore.h"
#include "SessionFixture.h"
#include "SettingTable.h"
#include "SystemSetup.h"
#include "TempDir.h"
#include "TestMqttClient.h"

namespace windrel::plant::testing {
namespace {

// A live, unretained message the reader sends itself; it arrives after every retained message the
// subscription brings, so it marks where the retained ones end.
constexpr const char* MARKER_TOPIC = "windrel/marker";

// Options for retiring "old7" at `url`; an unparsable url fails the calling test but still returns
// the options.
RetireOptions RetiringOld7(const std::string& url) {
  RetireOptions options;
  EXPECT_TRUE(ParseBrokerUrl(url, options.broker));
  options.stationId = "old7";
  options.clientId = "windrelctl-test";
  return options;
}

// What the broker keeps under windrel/: the retained messages a new reader gets before a live
// marker of its own.
std::vector<std::string> RetainedTopics(const MosquittoBroker& broker) {
  TestMqttClient reader(broker.Port(), "reader");
  reader.Subscribe("windrel/#");
  reader.Publish(MARKER_TOPIC, "end", false);
  // Retained messages are delivered on subscribe, before the marker published afterwards, so
  // everything received up to the marker is what the broker keeps.
  const std::vector<Received> seen = reader.WaitForMessages([](const std::vector<Received>& all) {
    return !all.empty() && all.back().topic == MARKER_TOPIC;
  });
  std::vector<std::string> topics;
  for (const Received& each : seen) {
    // Only retained messages count; the marker is sent unretained and drops out here. Sorting
    // makes the comparison independent of delivery order.
    if (each.retained) topics.push_back(each.topic);
  }
  std::sort(topics.begin(), topics.end());
  return topics;
}

class PlantRetireTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MosquittoInstalled()) GTEST_SKIP() << MOSQUITTO_MISSING;
  }

  // A station's retained presence and state, and another station's presence.
  static void Keep(const MosquittoBroker& broker) {
    TestMqttClient plant(broker.Port(), "plant");
    plant.Publish("windrel/old7/status", "online", true);
    plant.Publish("windrel/old7/state", "{\"row\":3}", true);
    plant.Publish("windrel/w8/status", "online", true);
  }
};

TEST_F(PlantRetireTest, TheStationsStatusAndStateAreClearedAndNothingElse) {
  MosquittoBroker broker;
  Keep(broker);
  // Checks that all three retained topics are there before retiring, so a later mismatch can only
  // come from the retire.
  ASSERT_EQ(
      RetainedTopics(broker),
      (std::vector<std::string>{"windrel/old7/state", "windrel/old7/status", "windrel/w8/status"}));
  const Status retired = RetireStation(RetiringOld7(broker.Url()));
  ASSERT_TRUE(retired) << retired.Reason();
  EXPECT_EQ(RetainedTopics(broker), std::vector<std::string>{"windrel/w8/status"});
}

TEST_F(PlantRetireTest, ARefusalOrABrokerAwayIsTheFailure) {
  // This ACL grants only reading under windrel/, so the publishes that would clear old7's retained
  // topics are refused.
  MosquittoBroker denying({.acl = "topic read windrel/#\n"});
  const Status refused = RetireStation(RetiringOld7(denying.Url()));
  ASSERT_FALSE(refused);
  EXPECT_EQ(Contains(refused.Reason(), "not authorised for windrel/old7/"), "");

  const int port = FreeLoopbackPort();
  // Nothing is expected to listen on this free loopback port, so the connect waits out its
  // patience.
  RetireOptions away = RetiringOld7("mqtt://127.0.0.1:" + std::to_string(port));
  // A short patience keeps the test quick; the reason checked below reports it as "1 s".
  away.patience = std::chrono::milliseconds(1500);
  const Status unreached = RetireStation(away);
  ASSERT_FALSE(unreached);
  EXPECT_EQ(Contains(unreached.Reason(), "was not reached within 1 s"), "");

  // No broker is set here: the id containing '/' is rejected on its own, with a reason that names
  // the '/'.
  RetireOptions notAnId;
  notAnId.stationId = "hall/7";
  const Status badId = RetireStation(notAnId);
  ASSERT_FALSE(badId);
  EXPECT_EQ(Contains(badId.Reason(), "'/'"), "");
}

TEST_F(PlantRetireTest, WindrelctlRetiresAtTheBrokerOfTheSettings) {
  MosquittoBroker broker;
  Keep(broker);
  windrel::testing::TempDir dir;
  const std::string registry = dir.File("registry.db");
  {
    RegistryStore store(registry);
    SystemSetup setup(&store);
    ASSERT_TRUE(setup.SetText(*FindSetting("PlantBroker"), broker.Url()));
    ASSERT_EQ(setup.SaveSettings(), 1) << setup.LastError();
  }
  const auto run = [&](const std::vector<std::string>& args) {
    // windrelctl finds the registry through WINDREL_REGISTRY, so it reads the broker saved above.
    return windrel::testing::RunWindrelctl(args, {.environment = {"WINDREL_REGISTRY=" + registry}});
  };
  const windrel::testing::RunResult retired = run({"plant", "retire", "old7"});
  ASSERT_EQ(retired.exitCode, 0) << retired.err;
  EXPECT_EQ(retired.out,
            "windrel/old7/status and windrel/old7/state are cleared at " + broker.Url() + ".\n");
  EXPECT_EQ(RetainedTopics(broker), std::vector<std::string>{"windrel/w8/status"});

  const windrel::testing::RunResult badId = run({"plant", "retire", "hall/7"});
  // A bad id exits with 2; a missing broker, below, exits with 1.
  EXPECT_EQ(badId.exitCode, 2);
  EXPECT_EQ(Contains(badId.err, "windrelctl plant retire: "), "");

  // `--registry` points at a file where nothing was saved, so no PlantBroker setting exists.
  const windrel::testing::RunResult noBroker = windrel::testing::RunWindrelctl(
      {"plant", "retire", "old7", "--registry", dir.File("other.db")});
  EXPECT_EQ(noBroker.exitCode, 1);
  EXPECT_EQ(Contains(noBroker.err, "no broker is set (PlantBroker)"), "");
}

}  // namespace
}  // namespace windrel::plant::testing
