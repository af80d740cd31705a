// The keeper of the station's plant link: a change returns before the old link has said its
// goodbye, the new link starts only once the old one has ended (a change asked meanwhile
// replacing it), and a close that cannot wait for a link leaves nothing that reaches the
// station. A broker that takes the login and then never answers holds the old link's goodbye
// for as long as a test needs, so nothing here depends on how fast the machine is.
#include <gtest/gtest.h>
#include <algorithm>

#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FakeBrokers.h"
#include "MosquittoBroker.h"
#include "PlantLinkKeeper.h"
#include "SessionFixture.h"
#include "TestMqttClient.h"

namespace windrel::plant::testing {
namespace {

using Kind = PlantLinkState::Kind;
using namespace std::chrono_literals;

// Long enough that a link's goodbye to a broker that never acknowledges `offline` outlasts any
// test: it ends only when that broker goes.
constexpr std::chrono::milliseconds HELD_GOODBYE = 10min;

std::string Loopback(int port) {
  return "mqtt://127.0.0.1:" + std::to_string(port);
}

PlantLinkOptions Options(const std::string& url, const std::string& station = "w7") {
  PlantLinkOptions options;
  const Status parsed = ParseBrokerUrl(url, options.broker);
  EXPECT_TRUE(parsed) << parsed.Reason();
  options.stationId = station;
  return options;
}

// What the keeper told and handed on, kept for a test to wait on.
class KeeperProbe {
 public:
  PlantLinkKeeper::Told Told() {
    return [this](const PlantLinkState& state) { Keep(states_, state); };
  }
  PlantLinkKeeper::LinkChanged Changed() {
    return [this](std::shared_ptr<PlantLink> link) { Keep(links_, std::move(link)); };
  }

  std::vector<PlantLinkState> States() const {
    std::lock_guard lock(mutex_);
    return states_;
  }
  // The links handed on that were links (not the none of a change under way).
  std::vector<std::shared_ptr<PlantLink>> Started() const {
    std::lock_guard lock(mutex_);
    std::vector<std::shared_ptr<PlantLink>> started;
    for (const auto& link : links_) {
      if (link) started.push_back(link);
    }
    return started;
  }

  // Waits until `count` links were handed on: the keeper hands a link on after starting it, so
  // its first state may be told before.
  bool WaitForStarted(std::size_t count) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, MQTT_PATIENCE, [&] {
      return static_cast<std::size_t>(std::count_if(
                 links_.begin(), links_.end(), [](const auto& link) { return link != nullptr; })) >=
             count;
    });
  }

  // Waits until `kind` was told for the `occurrence`th time; false when patience ran out.
  bool WaitForState(Kind kind, int occurrence = 1) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, MQTT_PATIENCE, [&] {
      int seen = 0;
      for (const PlantLinkState& each : states_) {
        if (each.kind == kind) ++seen;
      }
      return seen >= occurrence;
    });
  }

 private:
  template <typename Value>
  void Keep(std::vector<Value>& into, Value value) {
    std::lock_guard lock(mutex_);
    into.push_back(std::move(value));
    changed_.notify_all();
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<PlantLinkState> states_;
  std::vector<std::shared_ptr<PlantLink>> links_;
};

class PlantLinkKeeperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MosquittoInstalled()) GTEST_SKIP() << MOSQUITTO_MISSING;
  }

  // A keeper whose link is online at a broker that will hold its goodbye.
  void StartHeldLink(PlantLinkKeeper& keeper) {
    PlantLinkOptions held = Options(Loopback(stalled_->Port()));
    held.stopGrace = HELD_GOODBYE;
    keeper.Start(held);
    ASSERT_TRUE(probe_.WaitForState(Kind::Online));
    ASSERT_TRUE(probe_.WaitForStarted(1));
    ASSERT_EQ(probe_.Started().size(), 1u);
  }

  std::unique_ptr<StalledBroker> stalled_ = std::make_unique<StalledBroker>();
  KeeperProbe probe_;
};

TEST_F(PlantLinkKeeperTest, AChangeReturnsBeforeTheOldLinkHasEndedAndStartsTheNewOneAfter) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/w7/status");
  PlantLinkKeeper keeper(probe_.Told(), probe_.Changed());
  StartHeldLink(keeper);
  const std::shared_ptr<PlantLink> old = probe_.Started().front();

  keeper.Start(Options(broker.Url()));
  // Returned while the old link still waits for its `offline` to be acknowledged, and the
  // status line says what the station is doing meanwhile.
  EXPECT_EQ(old->State().kind, Kind::Online);
  EXPECT_EQ(probe_.States().back(), PlantLinkState::Connecting());
  EXPECT_EQ(probe_.Started().size(), 1u);

  // The stalled broker goes: the old link ends, and only then the new one starts.
  stalled_.reset();
  ASSERT_TRUE(probe_.WaitForState(Kind::Online, 2));
  EXPECT_EQ(old->State().kind, Kind::Off);
  ASSERT_TRUE(probe_.WaitForStarted(2));
  ASSERT_EQ(probe_.Started().size(), 2u);
  EXPECT_EQ(keeper.Link(), probe_.Started().back());
  const std::vector<Received> presence = plant.WaitForMessages(1);
  ASSERT_FALSE(presence.empty());
  EXPECT_EQ(presence.back().payload, "online");
  // The old link's own states after the change (its end) were not told: the station shows the
  // link it asked for.
  for (const PlantLinkState& state : probe_.States()) EXPECT_NE(state.kind, Kind::Off);
}

TEST_F(PlantLinkKeeperTest, AChangeAskedWhileTheOldLinkEndsReplacesTheOneWaiting) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/+/status");
  PlantLinkKeeper keeper(probe_.Told(), probe_.Changed());
  StartHeldLink(keeper);

  keeper.Start(Options(broker.Url(), "w8"));
  keeper.Start(Options(broker.Url(), "w9"));
  stalled_.reset();
  ASSERT_TRUE(probe_.WaitForState(Kind::Online, 2));
  const std::vector<Received> presence = plant.WaitForMessages(1);
  ASSERT_EQ(presence.size(), 1u);
  EXPECT_EQ(presence[0].topic, "windrel/w9/status");
  // The held link and the last one asked for; the one in between never started.
  ASSERT_TRUE(probe_.WaitForStarted(2));
  EXPECT_EQ(probe_.Started().size(), 2u);
}

TEST_F(PlantLinkKeeperTest, ACloseThatCannotWaitForTheLinkLeavesNothingThatReachesTheStation) {
  auto ended = std::make_shared<std::promise<void>>();
  std::future<void> threadEnded = ended->get_future();
  auto keeper = std::make_unique<PlantLinkKeeper>(probe_.Told(), probe_.Changed(),
                                                  [ended] { ended->set_value(); });
  StartHeldLink(*keeper);
  const std::size_t toldBeforeClose = probe_.States().size();

  // The link cannot end while the stalled broker holds its goodbye.
  EXPECT_FALSE(keeper->Close(50ms));
  // Once closed, the keeper takes no more changes and tells nothing of them.
  keeper->Start(Options(Loopback(FreeLoopbackPort())));
  keeper->Stop(PlantLinkState::Off());
  EXPECT_EQ(keeper->Link(), nullptr);
  keeper.reset();

  // The broker goes, and the link ends on the thread the keeper left behind: its end is not
  // told to the station, which may be gone by then.
  stalled_.reset();
  ASSERT_EQ(threadEnded.wait_for(MQTT_PATIENCE), std::future_status::ready);
  EXPECT_EQ(probe_.States().size(), toldBeforeClose);
  EXPECT_EQ(probe_.States().back(), PlantLinkState::Online());
}

TEST_F(PlantLinkKeeperTest, ACloseWaitsForALinkThatEndsInTimeAndItsGoodbyeIsSaid) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/w7/status");
  PlantLinkKeeper keeper(probe_.Told(), probe_.Changed());
  keeper.Start(Options(broker.Url()));
  ASSERT_TRUE(probe_.WaitForState(Kind::Online));
  ASSERT_EQ(plant.WaitForMessages(1).size(), 1u);

  EXPECT_TRUE(keeper.Close());
  EXPECT_TRUE(keeper.Close());  // answered again as it was
  const std::vector<Received> presence = plant.WaitForMessages(2);
  ASSERT_EQ(presence.size(), 2u);
  EXPECT_EQ(presence[1].payload, "offline");
  EXPECT_EQ(probe_.States().back(), PlantLinkState::Off());
}

TEST_F(PlantLinkKeeperTest, WhatMakesNoLinkIsToldAtOnceAndARefusedStartOnceTried) {
  PlantLinkKeeper keeper(probe_.Told(), probe_.Changed());
  keeper.Stop(PlantLinkState::Refused("PlantBroker: no host"));
  EXPECT_EQ(probe_.States().back(), PlantLinkState::Refused("PlantBroker: no host"));

  keeper.Start(Options(Loopback(FreeLoopbackPort()), "w#7"));
  ASSERT_TRUE(probe_.WaitForState(Kind::Refused, 2));
  EXPECT_EQ(Contains(probe_.States().back().reason, "PlantStationId"), "");
  EXPECT_EQ(keeper.Link(), nullptr);

  // No broker: the link is off, told at once.
  keeper.Start(PlantLinkOptions{});
  EXPECT_EQ(probe_.States().back(), PlantLinkState::Off());
}

}  // namespace
}  // namespace windrel::plant::testing
