// The broker's address as an administrator writes it in PlantBroker.
#include "BrokerUrl.h"

#include <gtest/gtest.h>

#include "PlantLinkState.h"

namespace windrel::plant {
namespace {

struct GoodUrl {
  const char* text;
  const char* host;
  int port;
  bool tls;
  const char* written;  // Text() of the result
};

TEST(BrokerUrl, AcceptsTheFormsAnAdministratorWrites) {
  const GoodUrl cases[] = {
      {"mqtt://broker.plant.local", "broker.plant.local", 1883, false,
       "mqtt://broker.plant.local:1883"},
      {"mqtts://broker.plant.local", "broker.plant.local", 8883, true,
       "mqtts://broker.plant.local:8883"},
      {"mqtt://10.20.0.5:1884", "10.20.0.5", 1884, false, "mqtt://10.20.0.5:1884"},
      {"mqtts://10.20.0.5:443", "10.20.0.5", 443, true, "mqtts://10.20.0.5:443"},
      {"mqtt://[::1]:1883", "::1", 1883, false, "mqtt://[::1]:1883"},
      {"mqtts://[fd00:12::7]", "fd00:12::7", 8883, true, "mqtts://[fd00:12::7]:8883"},
      {"MQTT://Broker-1:65535", "Broker-1", 65535, false, "mqtt://Broker-1:65535"},
      {"  mqtt://broker:1  \n", "broker", 1, false, "mqtt://broker:1"},
      {"mqtt://broker/", "broker", 1883, false, "mqtt://broker:1883"},
      {"mqtt://plant_broker", "plant_broker", 1883, false, "mqtt://plant_broker:1883"},
  };
  for (const GoodUrl& each : cases) {
    SCOPED_TRACE(each.text);
    BrokerUrl url;
    const Status parsed = ParseBrokerUrl(each.text, url);
    ASSERT_TRUE(parsed) << parsed.Reason();
    EXPECT_EQ(url.host, each.host);
    EXPECT_EQ(url.port, each.port);
    EXPECT_EQ(url.tls, each.tls);
    EXPECT_EQ(url.Text(), each.written);
  }
}

struct BadUrl {
  const char* text;
  const char* reasonHas;  // what the reason must say
};

TEST(BrokerUrl, RefusesAnythingElseSayingWhatIsWrong) {
  const BadUrl cases[] = {
      {"", "no broker URL"},
      {"   ", "no broker URL"},
      {"broker.plant.local:1883", "must begin with mqtt:// or mqtts://"},
      {"tcp://broker:1883", "scheme 'tcp'"},
      {"ws://broker:9001", "scheme 'ws'"},
      {"http://broker", "use mqtt:// or mqtts://"},
      {"mqtt://", "host is missing"},
      {"mqtt://:1883", "host is missing"},
      {"mqtt://broker:", "port after ':' is missing"},
      {"mqtt://broker:mqtt", "the port after ':' is not a number"},
      {"mqtt://broker:-1", "the port after ':' is not a number"},
      {"mqtt://broker:0", "port 0 is out of range"},
      {"mqtt://broker:65536", "port 65536 is out of range"},
      {"mqtt://broker:123456789", "out of range"},
      {"mqtt://broker/plant", "a path after the host is not used"},
      {"mqtt://broker?x=1", "a query ('?...') after the host is not used"},
      {"mqtt://broker#x", "a fragment ('#...') after the host is not used"},
      {"mqtt://::1:1883", "IPv6 address goes in brackets"},
      {"mqtt://[::1:1883", "no closing ']'"},
      {"mqtt://[::1]x", "only ':' and a port"},
      {"mqtt://[zz::1]:1883", "'zz::1' is not a valid IPv6 address"},
      {"mqtt://[]:1883", "host is missing"},
      {"mqtt://300.1.1.1", "not a valid IPv4 address"},
      {"mqtt://10.0.0", "not a valid IPv4 address"},
      {"mqtt://bro ker", "character a host name cannot have"},
      {"mqtt://br%C3%B6ker", "character a host name cannot have"},
      {"mqtt://broker..local", "empty part"},
      {"mqtt://-broker", "begins or ends with '-'"},
  };
  for (const BadUrl& each : cases) {
    SCOPED_TRACE(each.text);
    BrokerUrl url;
    url.host = "untouched";
    const Status parsed = ParseBrokerUrl(each.text, url);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.Reason().find(each.reasonHas), std::string::npos) << parsed.Reason();
    EXPECT_EQ(url.host, "untouched");
  }
}

TEST(BrokerUrl, ACredentialInTheUrlIsRefusedWithoutBeingRepeated) {
  // Whatever else is wrong with the URL, the reason is the credential's, and names neither
  // the user nor the password.
  const char* cases[] = {
      "mqtt://station7:s3cr3t@broker:1883",     "mqtts://station7@broker",
      "tcp://station7:s3cr3t@broker:99999",     "station7:s3cr3t@broker",
      "mqtt://station7:s3cr3t@[::1]:1883/path",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    BrokerUrl url;
    const Status parsed = ParseBrokerUrl(text, url);
    ASSERT_FALSE(parsed);
    EXPECT_NE(parsed.Reason().find("PlantUser"), std::string::npos) << parsed.Reason();
    EXPECT_NE(parsed.Reason().find("windrelctl settings set-password plant"), std::string::npos);
    EXPECT_EQ(parsed.Reason().find("s3cr3t"), std::string::npos) << parsed.Reason();
    EXPECT_EQ(parsed.Reason().find("station7"), std::string::npos) << parsed.Reason();
  }
}

TEST(BrokerUrl, WhatMayHoldAPasswordIsNeverRepeated) {
  const char* cases[] = {
      "mqtt://broker?pw=s3cr3t", "mqtt://broker/?password=s3cr3t", "mqtt://broker#s3cr3t",
      "mqtt://broker/s3cr3t",    "mqtt://broker:s3cr3t",           "mqtts://broker:s3cr3t/x",
  };
  for (const char* text : cases) {
    SCOPED_TRACE(text);
    BrokerUrl url;
    const Status parsed = ParseBrokerUrl(text, url);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.Reason().find("s3cr3t"), std::string::npos) << parsed.Reason();
  }
}

TEST(PlantLinkState, StatusLineTellsTheStateAndItsReason) {
  const std::pair<PlantLinkState, const char*> cases[] = {
      {PlantLinkState::Off(), "Plant: off"},
      {PlantLinkState::Connecting(), "Plant: connecting"},
      {PlantLinkState::Online(), "Plant: online"},
      {PlantLinkState::Away("connection refused"), "Plant: away (connection refused)"},
      {PlantLinkState::Refused("bad user name or password"),
       "Plant: refused (bad user name or password)"},
      {PlantLinkState::OnlineRefusing("not authorised for windrel/w7/coil"),
       "Plant: refused (not authorised for windrel/w7/coil)"},
  };
  for (const auto& [state, text] : cases) EXPECT_EQ(PlantLinkStatusText(state), text);
}

}  // namespace
}  // namespace windrel::plant
