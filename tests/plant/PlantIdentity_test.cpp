// The machine's nameplate for the plant: its JSON, the URI that names the machine, and its
// retained message on the broker, which a gateway started later reads at once.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "MosquittoBroker.h"
#include "PlantIdentity.h"
#include "PlantLink.h"
#include "SessionProbe.h"
#include "TestMqttClient.h"

namespace windrel::plant::testing {
namespace {

using nlohmann::json;

PlantIdentity Nameplate() {
  return PlantIdentity{"KRM Coil Systems", "SN 42/7", "Windrel W2", 2024, "Hall 3, line 2", "0.1"};
}

TEST(PlantIdentity, TheJsonCarriesEveryFieldOfTheNameplate) {
  const json message = json::parse(IdentityJson(Nameplate(), "w7"));
  EXPECT_EQ(message["station"], "w7");
  EXPECT_EQ(message["manufacturer"], "KRM Coil Systems");
  EXPECT_EQ(message["serialNumber"], "SN 42/7");
  EXPECT_EQ(message["model"], "Windrel W2");
  EXPECT_EQ(message["yearOfConstruction"], 2024);
  EXPECT_EQ(message["location"], "Hall 3, line 2");
  EXPECT_EQ(message["softwareRevision"], "0.1");
  EXPECT_EQ(message["productInstanceUri"], "urn:windrel:machine:KRM%20Coil%20Systems:SN%2042%2F7");
}

TEST(PlantIdentity, WhatIsNotGivenSaysSoWithoutBreakingTheMessage) {
  PlantIdentity unset;
  unset.manufacturer = "Caf\xC3\xA9 \xFF";  // a byte that is no UTF-8 is replaced, not thrown on
  const json message = json::parse(IdentityJson(unset, "w7"));
  EXPECT_TRUE(message["yearOfConstruction"].is_null());
  EXPECT_EQ(message["serialNumber"], "");
  EXPECT_EQ(message["manufacturer"], "Caf\xC3\xA9 \xEF\xBF\xBD");
}

TEST(PlantIdentity, TheInstanceUriNamesTheMachineByItsNameplateOrElseByTheStation) {
  struct Case {
    const char* manufacturer;
    const char* serial;
    const char* uri;
  };
  const Case cases[] = {
      {"KRM", "1001", "urn:windrel:machine:KRM:1001"},
      // Both halves are needed: a serial number alone is only unique at its manufacturer.
      {"", "1001", "urn:windrel:station:line%2B2"},
      {"KRM", "", "urn:windrel:station:line%2B2"},
      // A colon in either half cannot shift the boundary between them.
      {"A:B", "C", "urn:windrel:machine:A%3AB:C"},
      {"A", "B:C", "urn:windrel:machine:A:B%3AC"},
  };
  for (const Case& c : cases) {
    PlantIdentity identity;
    identity.manufacturer = c.manufacturer;
    identity.serialNumber = c.serial;
    EXPECT_EQ(ProductInstanceUri(identity, "line+2"), c.uri) << c.manufacturer << "|" << c.serial;
  }
}

TEST(PlantIdentityBroker, TheNameplateIsRetainedOnConnectForAGatewayThatComesLater) {
  if (!MosquittoInstalled()) GTEST_SKIP() << MOSQUITTO_MISSING;
  MosquittoBroker broker;
  SessionProbe probe;
  PlantLinkOptions options;
  ASSERT_TRUE(ParseBrokerUrl(broker.Url(), options.broker));
  options.stationId = "w7";
  options.identity = Nameplate();
  options.stateChanged = probe.Callbacks().stateChanged;
  {
    TestMqttClient watcher(broker.Port(), "watcher");
    watcher.Subscribe("windrel/w7/identity");
    PlantLink link(options);
    ASSERT_TRUE(link.Start());
    ASSERT_EQ(probe.WaitForState(PlantLinkState::Kind::Online).kind, PlantLinkState::Kind::Online)
        << broker.Log();
    ASSERT_EQ(watcher.WaitForMessages(1).size(), 1u) << broker.Log();
    // Only after the nameplate went out does the gateway start, and still reads it.
    TestMqttClient gateway(broker.Port(), "gateway");
    gateway.Subscribe("windrel/w7/identity");
    const std::vector<Received> kept = gateway.WaitForMessages(1);
    ASSERT_EQ(kept.size(), 1u) << broker.Log();
    EXPECT_TRUE(kept[0].retained);
    EXPECT_EQ(json::parse(kept[0].payload), json::parse(IdentityJson(options.identity, "w7")));
  }
  // A changed nameplate replaces the kept one on the next connect.
  options.identity.location = "Hall 4";
  PlantLink moved(options);
  ASSERT_TRUE(moved.Start());
  TestMqttClient gateway(broker.Port(), "gateway2");
  gateway.Subscribe("windrel/w7/identity");
  const std::vector<Received> seen = gateway.WaitForMessages([](const std::vector<Received>& got) {
    return !got.empty() && json::parse(got.back().payload)["location"] == "Hall 4";
  });
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(json::parse(seen.back().payload)["location"], "Hall 4");
}

}  // namespace
}  // namespace windrel::plant::testing
