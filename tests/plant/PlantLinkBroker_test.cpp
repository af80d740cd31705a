// The plant link against Debian's mosquitto on loopback, read by a real client: the retained
// state and its pace, the live values, recipes from the plant, and a refused login.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "CoilRecipe.h"
#include "JournalWriter.h"
#include "MosquittoBroker.h"
#include "PlantLink.h"
#include "RecipeFile.h"
#include "RecordingJournal.h"
#include "SessionFixture.h"
#include "SessionProbe.h"
#include "TempDir.h"
#include "TestMqttClient.h"

namespace windrel::plant::testing {
namespace {

using Kind = PlantLinkState::Kind;
using nlohmann::json;
using std::chrono::milliseconds;

constexpr const char* STATION = "w7";
// The broker's log of the station's subscription to recipe puts.
constexpr const char* PUT_SUBSCRIBED = "\twindrel/w7/recipe/put/+ (QoS 1)";

// Builds options for a link that reports each state change to `probe`, so a test can wait for
// Online or Refused. A URL that fails to parse is only an EXPECT failure here, so the caller still
// gets options, with whatever broker fields were set before the parse stopped.
PlantLinkOptions LinkOptions(const std::string& url, SessionProbe& probe) {
  PlantLinkOptions options;
  const Status parsed = ParseBrokerUrl(url, options.broker);
  EXPECT_TRUE(parsed) << parsed.Reason();
  options.stationId = STATION;
  options.stateChanged = probe.Callbacks().stateChanged;
  return options;
}

// A state of coil Solenoid being wound at `row`. The row is the only field that varies, so tests
// tell published states apart and check their order by it; recipe tests use it to mark Solenoid as
// the coil being wound.
StationState StateAtRow(int row) {
  StationState state;
  state.coil = "Solenoid";
  state.winding = true;
  state.row = row;
  state.cycle = "running";
  state.driveLink = "connected";
  return state;
}

// Parses each payload as JSON; a payload that is not JSON makes json::parse throw, which fails the
// test.
std::vector<json> Parsed(const std::vector<Received>& messages) {
  std::vector<json> parsed;
  for (const Received& each : messages) parsed.push_back(json::parse(each.payload));
  return parsed;
}

// Waits until a message of `client` has `field` equal to `value`; all messages so far.
std::vector<json> WaitForField(const TestMqttClient& client, const char* field, int value) {
  // Asks for one more message each round, so it returns at the first message whose field matches,
  // for example row 40, instead of waiting for a fixed count. When a wait returns fewer messages
  // than asked, the client gave up, and what arrived so far is returned for the caller to check.
  for (std::size_t count = 1;; ++count) {
    std::vector<json> seen = Parsed(client.WaitForMessages(count));
    if (seen.size() < count) return seen;  // patience ran out
    if (seen.back()[field] == value) return seen;
  }
}

// At most once an interval since `since`: the one that went at once, and one for each whole
// interval after it. The slower the machine, the more it allows, never the other way round.
std::size_t MostSentSince(std::chrono::steady_clock::time_point since, milliseconds interval) {
  // For example, with a 300 ms interval and 950 ms elapsed, 950 / 300 truncates to 3, plus 1 for
  // the message sent at once, so at most 4 messages are allowed.
  const auto elapsed = std::chrono::steady_clock::now() - since;
  return static_cast<std::size_t>(elapsed / interval) + 1;
}

// Takes the bytes one for one as characters with an explicit length, so a binary recipe, zero
// bytes included, goes into a string payload unchanged.
std::string Text(const std::vector<std::byte>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Every test of this fixture needs the mosquitto binary; GTEST_SKIP in SetUp skips the test body
// when it is not installed.
class PlantLinkBroker : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MosquittoInstalled()) GTEST_SKIP() << MOSQUITTO_MISSING;
  }
};

TEST_F(PlantLinkBroker, StateIsRetainedAndFollowsEveryChangeAtMostOnceAnInterval) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/w7/state");
  SessionProbe probe;
  PlantLinkOptions options = LinkOptions(broker.Url(), probe);
  // A 300 ms interval against a burst that sleeps 100 ms after every tenth row, so the burst spans
  // more than one interval and the pacing is actually exercised.
  options.stateInterval = milliseconds(300);
  PlantLink link(options);
  link.UpdateState(StateAtRow(1));  // before the link is up: published on connect
  ASSERT_TRUE(link.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online) << broker.Log();
  // Waiting for row 1 first means the retained state is already on the broker when the late client
  // subscribes.
  ASSERT_EQ(WaitForField(plant, "row", 1).back()["coil"], "Solenoid");

  // A screen that opens later reads the state the broker kept.
  TestMqttClient late(broker.Port(), "late");
  late.Subscribe("windrel/w7/state");
  const std::vector<Received> kept = late.WaitForMessages(1);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_TRUE(kept[0].retained);
  EXPECT_EQ(json::parse(kept[0].payload)["row"], 1);

  // A burst of changes, each repeated: the newest arrives, never a repeat, and never two
  // within the interval.
  const auto burst = std::chrono::steady_clock::now();
  // Each row is offered twice so the link sees an identical repeat; sleeping after rows 10, 20, 30
  // and 40 spreads the burst over about 400 ms.
  for (int row = 2; row <= 40; ++row) {
    link.UpdateState(StateAtRow(row));
    link.UpdateState(StateAtRow(row));
    if (row % 10 == 0) std::this_thread::sleep_for(milliseconds(100));
  }
  std::vector<json> seen = WaitForField(plant, "row", 40);
  ASSERT_EQ(seen.back()["row"], 40) << seen.size() << " states";
  // The state of before the burst (sent on connect, and maybe once more as the first change).
  std::erase_if(seen, [](const json& state) { return state["row"] == 1; });
  // Rows 2 to 40 must fit the bound counted from the start of the burst; the row 1 states removed
  // above are not counted against it.
  EXPECT_LE(seen.size(), MostSentSince(burst, options.stateInterval));
  // Strictly rising rows rule out both a repeated state and an older state arriving after a newer
  // one.
  for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_LT(seen[i - 1]["row"], seen[i]["row"]);
}

TEST_F(PlantLinkBroker, TheStateIsPublishedAgainAfterTheBrokerLostIt) {
  MosquittoBroker broker;  // keeps nothing across a restart
  SessionProbe probe;
  PlantLink link(LinkOptions(broker.Url(), probe));
  ASSERT_TRUE(link.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online) << broker.Log();
  link.UpdateState(StateAtRow(5));
  {
    TestMqttClient plant(broker.Port(), "plant");
    plant.Subscribe("windrel/w7/state");
    ASSERT_EQ(WaitForField(plant, "row", 5).back()["row"], 5);
  }
  // After the restart the broker holds no retained state, so the row 5 read below can only come
  // from the link publishing its state again on reconnect.
  broker.Stop();
  broker.Start();
  // The link must come back Online by itself after the restart; nothing is called on the link in
  // between.
  ASSERT_EQ(probe.WaitForState(Kind::Online, 2).kind, Kind::Online) << broker.Log();
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/w7/state");
  const std::vector<Received> kept = plant.WaitForMessages(1);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(json::parse(kept[0].payload)["row"], 5);
}

TEST_F(PlantLinkBroker, LiveValuesArriveNewestFirstAtMostOnceAnIntervalAndNeverStale) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/w7/live");
  SessionProbe probe;
  PlantLinkOptions options = LinkOptions(broker.Url(), probe);
  // A 200 ms interval against 60 samples about 10 ms apart, so most samples must be dropped to
  // keep the pace.
  options.liveInterval = milliseconds(200);
  PlantLink link(options);
  journal::Sample sample;
  sample.currentRow = 999;  // offered before the link is up: never sent
  link.OfferSample(sample);
  ASSERT_TRUE(link.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online) << broker.Log();

  const auto first = std::chrono::steady_clock::now();
  for (int row = 1; row <= 60; ++row) {
    sample.time = journal::Clock::now();
    sample.currentRow = row;
    // Spindle speed is the row times ten, so row 60 must carry 600, which ties the fields of the
    // last message to one and the same sample.
    sample.spindleSpeed = static_cast<float>(row) * 10.0f;
    link.OfferSample(sample);
    std::this_thread::sleep_for(milliseconds(10));
  }
  const std::vector<json> seen = WaitForField(plant, "current_row", 60);
  ASSERT_EQ(seen.back()["current_row"], 60) << seen.size() << " messages";
  EXPECT_EQ(seen.back()["spindle_speed"], 600.0);
  // Layer is never set on the sample, and the message must carry it as null.
  EXPECT_TRUE(seen.back()["layer"].is_null());
  for (std::size_t i = 1; i < seen.size(); ++i) {
    EXPECT_LT(seen[i - 1]["current_row"], seen[i]["current_row"]);
  }
  // The first message is not the sample offered before Start, so a sample held from before the
  // connect is not sent late.
  EXPECT_NE(seen.front()["current_row"], 999);
  EXPECT_LE(seen.size(), MostSentSince(first, options.liveInterval));
}

// Recipe fixture: each test gets a temporary coil folder already holding Solenoid.krm, the same
// recipe encoded in `krm` for publishing as a put, and a journal that records the link's events.
class PlantLinkRecipes : public PlantLinkBroker {
 protected:
  void SetUp() override {
    PlantLinkBroker::SetUp();
    if (IsSkipped()) return;
    // A recipe of six layers and one row; EncodeRecipe turns it into the bytes published as puts,
    // and the same recipe is written to disk as Solenoid.krm.
    auto recipe = std::make_unique<CoilRecipe>();
    recipe->NumberOfLayers = 6;
    recipe->NumRows = 1;
    recipe->RowData[0] = {0.0f, 0.02f, 500.0f, 90.0f, 2.0f};
    ASSERT_TRUE(EncodeRecipe(*recipe, krm));
    ASSERT_TRUE(WriteRecipeFile(folder.File("Solenoid.krm"), *recipe));
    // The file's bytes before any put, so a test can show that a refused put left Solenoid.krm
    // untouched.
    solenoidBefore = windrel::testing::ReadBytes(folder.File("Solenoid.krm"));
  }

  windrel::testing::TempDir folder;
  std::vector<std::byte> krm;
  std::vector<std::uint8_t> solenoidBefore;
  windrel::testing::RecordingJournal journal;
};

TEST_F(PlantLinkRecipes, APutIsSavedJournaledAndAnsweredAndTheCoilBeingWoundIsRefused) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/w7/recipe/result");
  SessionProbe probe;
  PlantLinkOptions options = LinkOptions(broker.Url(), probe);
  options.recipesIn = true;
  options.coilFolder = folder.Folder();
  options.journal = &journal;
  PlantLink link(options);
  // Marks Solenoid as the coil being wound before Start, so a put for it must be refused.
  link.UpdateState(StateAtRow(3));  // Solenoid is being wound
  ASSERT_TRUE(link.Start());
  // Waiting until the broker logs the station's subscription makes sure the puts below are not
  // published before the link listens; a non-retained put sent earlier would be lost.
  ASSERT_TRUE(broker.WaitForLog(PUT_SUBSCRIBED, 1)) << broker.Log();

  // The put named spool is saved as Spool.krm and journaled as Spool, while its answer keeps the
  // name spool; the put named solenoid is refused although the coil being wound is Solenoid, so
  // names are matched without regard to case, as the expectations below require.
  plant.Publish("windrel/w7/recipe/put/spool", Text(krm), true);
  plant.Publish("windrel/w7/recipe/put/solenoid", Text(krm), false);
  // Clearing the retained put asks for nothing: the next answer is the next put's.
  plant.Publish("windrel/w7/recipe/put/spool", "", true);
  plant.Publish("windrel/w7/recipe/put/Bad", "layers,x\n", false);

  // Four publishes but three answers, because the cleared retained put gets none; the answers come
  // in the order of the puts.
  const std::vector<json> answers = Parsed(plant.WaitForMessages(3));
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0]["name"], "spool");
  EXPECT_EQ(answers[0]["result"], "accepted");
  EXPECT_EQ(answers[0]["station"], STATION);
  EXPECT_EQ(answers[1]["name"], "solenoid");
  EXPECT_EQ(answers[1]["result"], "refused");
  // Contains yields an empty string when the text is found, so comparing with "" checks the
  // wording of the reason.
  EXPECT_EQ(Contains(answers[1]["reason"], "coil being wound"), "");
  EXPECT_EQ(answers[2]["name"], "Bad");
  EXPECT_EQ(answers[2]["result"], "refused");
  EXPECT_EQ(Contains(answers[2]["reason"], "line 1"), "");

  const auto saved = windrel::testing::ReadBytes(folder.File("Spool.krm"));
  EXPECT_EQ(Text({reinterpret_cast<const std::byte*>(saved.data()),
                  reinterpret_cast<const std::byte*>(saved.data()) + saved.size()}),
            Text(krm));
  EXPECT_EQ(windrel::testing::ReadBytes(folder.File("Solenoid.krm")), solenoidBefore);
  // Exactly these two files: neither the refused puts nor the empty put left a file behind.
  EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"Solenoid.krm", "Spool.krm"}));

  std::vector<std::string> texts;
  for (const journal::Event& each : journal.Events(journal::EventKind::Recipe)) {
    texts.push_back(each.text);
  }
  // One recipe event per answered put, in the same order; the empty put is not journaled.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "Recipe Spool received from the plant");
  EXPECT_EQ(Contains(texts[1], "Recipe solenoid from the plant refused: "), "");
  EXPECT_EQ(Contains(texts[2], "Recipe Bad from the plant refused: "), "");
}

TEST_F(PlantLinkRecipes, APutForTheCoilRunCoilArmedIsRefusedAsForTheCoilBeingWound) {
  StationState armed;  // RUN COIL sent, Cycle Start not yet touched
  armed.coilArmed = "Solenoid";
  armed.cycle = "idle";
  // Both a coil armed by RUN COIL but idle and a coil actively winding must be refused with the
  // same reason.
  const struct {
    const char* label;
    StationState state;
  } cases[] = {{"armed, not started", armed}, {"being wound", StateAtRow(3)}};
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    // Each case gets its own broker and link, so no state or retained message carries over; the
    // folder and journal are shared between cases.
    MosquittoBroker broker;
    TestMqttClient plant(broker.Port(), "plant");
    plant.Subscribe("windrel/w7/recipe/result");
    SessionProbe probe;
    PlantLinkOptions options = LinkOptions(broker.Url(), probe);
    options.recipesIn = true;
    options.coilFolder = folder.Folder();
    options.journal = &journal;
    PlantLink link(options);
    link.UpdateState(each.state);
    ASSERT_TRUE(link.Start());
    ASSERT_TRUE(broker.WaitForLog(PUT_SUBSCRIBED, 1)) << broker.Log();
    plant.Publish("windrel/w7/recipe/put/solenoid", Text(krm), false);
    const std::vector<json> answers = Parsed(plant.WaitForMessages(1));
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0]["result"], "refused");
    EXPECT_EQ(Contains(answers[0]["reason"], "coil being wound (or armed by RUN COIL)"), "");
    EXPECT_EQ(windrel::testing::ReadBytes(folder.File("Solenoid.krm")), solenoidBefore);
  }
}

TEST_F(PlantLinkRecipes, APutLargerThanTheCapIsRefusedByItsSizeAlone) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/w7/recipe/result");
  SessionProbe probe;
  PlantLinkOptions options = LinkOptions(broker.Url(), probe);
  options.recipesIn = true;
  options.coilFolder = folder.Folder();
  options.journal = &journal;
  // A cap of 1024 bytes, well under the 4096-byte put below.
  options.recipeMaxBytes = 1024;
  PlantLink link(options);
  ASSERT_TRUE(link.Start());
  ASSERT_TRUE(broker.WaitForLog(PUT_SUBSCRIBED, 1)) << broker.Log();
  // A recipe as it would be taken but for its size: what it holds is never looked at.
  std::string large = Text(krm);
  // Padding with spaces keeps the recipe's bytes at the front; the reason is compared whole and
  // names only the two sizes and the option that sets the cap.
  large.resize(4096, ' ');
  plant.Publish("windrel/w7/recipe/put/Large", large, false);
  const std::vector<json> answers = Parsed(plant.WaitForMessages(1));
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["result"], "refused");
  EXPECT_EQ(answers[0]["reason"],
            "the recipe is 4096 bytes, more than the 1024 bytes PlantRecipeMaxBytes allows");
  // Only the fixture's Solenoid.krm remains: nothing was written for Large.
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Solenoid.krm"});
  ASSERT_EQ(journal.Events(journal::EventKind::Recipe).size(), 1u);
  EXPECT_EQ(Contains(journal.Events(journal::EventKind::Recipe)[0].text,
                     "Recipe Large from the plant refused: the recipe is 4096 bytes"),
            "");
}

// One burst of puts: a name used in the test's name, the QoS the puts are published with, and how
// many puts are sent.
struct Burst {
  const char* name;
  int qos;
  int puts;
};

// Lets googletest print a Burst by its name in failure output.
void PrintTo(const Burst& burst, std::ostream* out) {
  *out << burst.name;
}

class PutBurst : public PlantLinkRecipes, public ::testing::WithParamInterface<Burst> {};

TEST_P(PutBurst, EveryPutGetsExactlyOneAnswer) {
  const Burst& burst = GetParam();
  // The broker queues whatever waits for a client, so that what is counted is the station's.
  MosquittoBroker broker({.maxQueuedMessages = 0});
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/w7/recipe/result");
  SessionProbe probe;
  PlantLinkOptions options = LinkOptions(broker.Url(), probe);
  options.recipesIn = true;
  options.coilFolder = folder.Folder();
  options.journal = &journal;
  PlantLink link(options);
  ASSERT_TRUE(link.Start());
  ASSERT_TRUE(broker.WaitForLog(PUT_SUBSCRIBED, 1)) << broker.Log();

  // Mostly recipes that are refused at once, and every hundredth one that is saved.
  std::vector<std::pair<std::string, std::string>> puts;
  // With i % 100 == 0, P0, P100 and so on carry the valid recipe, 15 of 1500 or 30 of 3000; the
  // rest carry text that is refused at once.
  for (int i = 0; i < burst.puts; ++i) {
    puts.emplace_back("windrel/w7/recipe/put/P" + std::to_string(i),
                      i % 100 == 0 ? Text(krm) : std::string("layers,x\n"));
  }
  plant.PublishAll(puts, burst.qos);

  // Waits for as many answers as there were puts, one per put.
  const std::vector<Received> received = plant.WaitForMessages(puts.size());
  std::map<std::string, int> answered;
  std::map<std::string, int> results;
  for (const json& answer : Parsed(received)) {
    ++answered[answer["name"].get<std::string>()];
    ++results[answer["result"].get<std::string>()];
  }
  // Counting by name catches both a lost and a doubled answer: one key per put, and each count
  // must be 1.
  EXPECT_EQ(received.size(), puts.size());
  EXPECT_EQ(answered.size(), puts.size());
  for (const auto& [name, count] : answered) EXPECT_EQ(count, 1) << name;
  for (const auto& [result, count] : results) {
    // busy is allowed as a result, so a link may turn a put away under load, but it must still
    // answer it.
    EXPECT_TRUE(result == "accepted" || result == "refused" || result == "busy") << result;
  }
}

// Names the instances AtLeastOnce and AtMostOnce; QoS 1 sends 1500 puts, QoS 0 sends 3000.
INSTANTIATE_TEST_SUITE_P(Puts, PutBurst,
                         ::testing::Values(Burst{"AtLeastOnce", 1, 1500},
                                           Burst{"AtMostOnce", 0, 3000}),
                         [](const auto& each) { return std::string(each.param.name); });

TEST_F(PlantLinkRecipes, ARetainedPutIsTakenOnceAndNotAgainAtEveryReconnect) {
  MosquittoBroker broker({.persistent = true});  // keeps the retained put across the outage
  auto first = std::make_unique<TestMqttClient>(broker.Port(), "plant");
  first->Subscribe("windrel/w7/recipe/result");
  // Retained and published before the link exists, so the link receives it from the broker on its
  // first subscription.
  first->Publish("windrel/w7/recipe/put/Spool", Text(krm), true);
  SessionProbe probe;
  PlantLinkOptions options = LinkOptions(broker.Url(), probe);
  options.recipesIn = true;
  options.coilFolder = folder.Folder();
  options.journal = &journal;
  PlantLink link(options);
  ASSERT_TRUE(link.Start());
  const std::vector<json> taken = Parsed(first->WaitForMessages(1));
  ASSERT_EQ(taken.size(), 1u) << broker.Log();
  EXPECT_EQ(taken[0]["result"], "accepted");
  // Ends this client's connection; the retained put stays on the broker.
  first.reset();
  // The operator then saves Spool with rows of their own.
  auto edited = std::make_unique<CoilRecipe>();
  // Nine layers make the operator's file differ from `krm`, so a second take of the retained put
  // would overwrite it and the comparison at the end would fail.
  edited->NumberOfLayers = 9;
  ASSERT_TRUE(WriteRecipeFile(folder.File("Spool.krm"), *edited));
  const auto operatorsSpool = windrel::testing::ReadBytes(folder.File("Spool.krm"));

  broker.Stop();
  broker.Start();
  ASSERT_EQ(probe.WaitForState(Kind::Online, 2).kind, Kind::Online) << broker.Log();
  // Recipes are taken in the order they came, so once a put sent after the reconnect is
  // answered, the retained one the broker handed over again has been looked at.
  TestMqttClient plant(broker.Port(), "plant-again");
  plant.Subscribe("windrel/w7/recipe/result");
  // The state topic gives a marker message that shows when the link's reconnect traffic has
  // reached the broker.
  plant.Subscribe("windrel/w7/state");
  // Online is reported before the broker has taken the link's subscriptions again; a state sent
  // now goes out after them, so once it arrives (live, not the retained one) the put is heard.
  link.UpdateState(StateAtRow(2));
  std::vector<Received> seen;
  // Loops until the newest message is a live state; the retained state delivered on subscribing is
  // passed over.
  for (std::size_t count = 1;; ++count) {
    seen = plant.WaitForMessages(count);
    if (seen.size() < count || (seen.back().topic == "windrel/w7/state" && !seen.back().retained))
      break;
  }
  ASSERT_FALSE(seen.empty());
  ASSERT_FALSE(seen.back().retained) << broker.Log();
  plant.Publish("windrel/w7/recipe/put/Bobbin", Text(krm), false);
  std::vector<Received> results;
  // Counts on from the messages already seen and keeps only answers, stopping at the first one or
  // when the wait falls short.
  for (std::size_t count = seen.size() + 1;; ++count) {
    const std::vector<Received> all = plant.WaitForMessages(count);
    results.clear();
    for (const Received& each : all) {
      if (each.topic == "windrel/w7/recipe/result") results.push_back(each);
    }
    if (all.size() < count || !results.empty()) break;
  }
  const std::vector<json> answers = Parsed(results);
  // Exactly one answer, for Bobbin, shows that the retained Spool put was not answered again after
  // the reconnect.
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["name"], "Bobbin");
  EXPECT_EQ(windrel::testing::ReadBytes(folder.File("Spool.krm")), operatorsSpool);
  // Two recipe events: Spool's first take and Bobbin; a second take of Spool would make three.
  EXPECT_EQ(journal.Events(journal::EventKind::Recipe).size(), 2u);
}

TEST_F(PlantLinkRecipes, WithRecipesInOffNothingIsSubscribedOrSaved) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  // Subscribes to every topic of the station, so any answer the link sent would show up here.
  plant.Subscribe("windrel/w7/#");
  // Retained, so that a subscription made at any time would bring it.
  plant.Publish("windrel/w7/recipe/put/Spool", Text(krm), true);
  SessionProbe probe;
  PlantLinkOptions options = LinkOptions(broker.Url(), probe);
  options.coilFolder = folder.Folder();
  options.journal = &journal;
  PlantLink link(options);
  ASSERT_TRUE(link.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online) << broker.Log();
  // The state goes out after the connect's subscriptions would have: once it is here, a
  // subscription would be in the broker's log.
  link.UpdateState(StateAtRow(1));
  std::vector<Received> seen;
  for (std::size_t count = 1;; ++count) {
    seen = plant.WaitForMessages(count);
    // Stops at the first state message, or when the wait falls short.
    if (seen.size() < count || seen.back().topic == "windrel/w7/state") break;
  }
  ASSERT_EQ(seen.back().topic, "windrel/w7/state");
  // The broker never logged a subscription to recipe puts.
  EXPECT_EQ(broker.Log().find(PUT_SUBSCRIBED), std::string::npos) << broker.Log();
  for (const Received& each : seen) EXPECT_NE(each.topic, "windrel/w7/recipe/result");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Solenoid.krm"});
  EXPECT_TRUE(journal.Events(journal::EventKind::Recipe).empty());
}

TEST_F(PlantLinkBroker, TheJournalsCoilsAndEventsAreForwarded) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/w7/coil");
  plant.Subscribe("windrel/w7/event");
  windrel::testing::TempDir folder;
  // The callback forwards to a link only when `wake` points at one.
  PlantLink* wake = nullptr;
  journal::WriterOptions writing;
  writing.path = folder.File("journal.db");
  // The journal tells the link of what it wrote; the link comes after the journal.
  writing.written = [&wake] {
    if (wake != nullptr) wake->JournalWritten();
  };
  journal::JournalWriter writer(writing);
  SessionProbe probe;
  PlantLinkOptions options = LinkOptions(broker.Url(), probe);
  options.journal = &writer;
  // Gives the link the file the writer writes, so it can read the coils and events from it.
  options.journalPath = writing.path;
  PlantLink link(options);
  ASSERT_TRUE(link.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Online).kind, Kind::Online) << broker.Log();

  journal::CoilStarted coil;
  coil.time = journal::Clock::now();
  coil.recipe = "Solenoid";
  coil.rows = 6;
  writer.Post(coil);
  writer.Post(journal::Event{coil.time, journal::EventKind::Command, "RUN COIL Solenoid"});
  writer.Post(journal::CoilEnded{journal::Clock::now(), journal::Outcome::Completed});
  writer.Flush();
  // Tells the link of the write directly, after Flush has put the posts in the file.
  link.JournalWritten();

  // The journal may hold events of its own besides: waited for until both are there.
  bool coilSeen = false;
  bool eventSeen = false;
  // Looks at each new message once, at index count - 1, until both are found or a wait falls
  // short.
  for (std::size_t count = 1; !(coilSeen && eventSeen); ++count) {
    const std::vector<Received> seen = plant.WaitForMessages(count);
    if (seen.size() < count) break;
    const Received& each = seen[count - 1];
    // The |= keeps a flag set once its message has been seen; an empty Contains result means the
    // text was found.
    coilSeen |= each.topic == "windrel/w7/coil" && Contains(each.payload, "Solenoid").empty();
    eventSeen |=
        each.topic == "windrel/w7/event" && Contains(each.payload, "RUN COIL Solenoid").empty();
  }
  EXPECT_TRUE(coilSeen) << broker.Log();
  EXPECT_TRUE(eventSeen) << broker.Log();
  link.Stop();
}

TEST_F(PlantLinkBroker, ARefusedLoginIsToldAndTheStationsCallsStillReturn) {
  // The broker accepts only this user with this password.
  MosquittoBroker broker({.users = {{"station", "right horse"}}});
  SessionProbe probe;
  PlantLinkOptions options = LinkOptions(broker.Url(), probe);
  options.user = "station";
  options.password = "wrong horse";
  PlantLink link(options);
  ASSERT_TRUE(link.Start());
  ASSERT_EQ(probe.WaitForState(Kind::Refused).kind, Kind::Refused);
  const PlantLinkState state = link.State();
  EXPECT_EQ(state.kind, Kind::Refused);
  EXPECT_EQ(Contains(state.reason, "not authorised"), "");
  // The reason must not repeat the password that was given.
  EXPECT_EQ(state.reason.find("wrong horse"), std::string::npos);
  journal::Sample sample;
  // A thousand state updates and samples while refused must each return, with no connection to
  // send them on.
  for (int row = 0; row < 1000; ++row) {
    link.UpdateState(StateAtRow(row));
    sample.currentRow = row;
    link.OfferSample(sample);
  }
  // Stop after a refused login brings the link to Off.
  link.Stop();
  EXPECT_EQ(link.State().kind, Kind::Off);
}

TEST(PlantLinkOptionsCheck, RefusedOptionsAreTheResultOfStartAndTheLinksState) {
  const struct {
    const char* label;
    const char* station;
    bool recipesIn;
    const char* reasonPart;
  } cases[] = {
      {"a station id with a wildcard", "w#7", false, "PlantStationId"},
      {"an empty station id", "", false, "PlantStationId"},
      {"recipes in without a coil folder", "w7", true, "coil folder"},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.label);
    PlantLinkOptions options;
    // A broker host is set, so the station id and the coil folder are what each case is refused
    // for.
    options.broker.host = "127.0.0.1";
    options.stationId = each.station;
    options.recipesIn = each.recipesIn;
    PlantLink link(options);
    const Status started = link.Start();
    ASSERT_FALSE(started);
    EXPECT_EQ(Contains(started.Reason(), each.reasonPart), "");
    // The link's state holds the same reason as the Status that Start returned.
    EXPECT_EQ(link.State(), PlantLinkState::Refused(started.Reason()));
    link.UpdateState(StateAtRow(1));  // still returns, with nothing running
  }
}

// With no broker host, Start succeeds but the link stays Off, and UpdateState still returns.
TEST(PlantLinkOptionsCheck, NoBrokerLeavesTheLinkOff) {
  PlantLinkOptions options;
  options.stationId = "w7";
  PlantLink link(options);
  EXPECT_TRUE(link.Start());
  link.UpdateState(StateAtRow(1));
  EXPECT_EQ(link.State(), PlantLinkState::Off());
}

}  // namespace
}  // namespace windrel::plant::testing
