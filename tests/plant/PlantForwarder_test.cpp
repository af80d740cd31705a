// Store and forward against Debian's mosquitto: the journal's coils and events reach a reader in
// order with their fields, through refusals, a broker outage and a station killed with records
// unsent; a repeat is only ever of what was not acknowledged, so dropping repeats by number or
// id gives the whole sequence; the marks never go backwards; a grown burst is sent again.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "ChildProcess.h"
#include "FakeBrokers.h"
#include "ForwardingStation.h"
#include "JournalIdentity.h"
#include "JournalReader.h"
#include "MosquittoBroker.h"
#include "TempDir.h"
#include "TestMqttClient.h"

namespace windrel::plant::testing {
namespace {

using nlohmann::json;

// As far as a reader may look: beyond any durable mark.
constexpr std::int64_t ALL = std::numeric_limits<std::int64_t>::max();

constexpr const char* COIL_TOPIC = "windrel/S1/coil";
constexpr const char* EVENT_TOPIC = "windrel/S1/event";

struct Message {
  std::int64_t key = 0;  // the coil's number or the event's id
  std::int64_t count = 0;
  json body;
};

std::vector<Message> On(const std::vector<Received>& received, const std::string& topic) {
  std::vector<Message> messages;
  for (const Received& each : received) {
    if (each.topic != topic) continue;
    json body = json::parse(each.payload);
    const bool coil = topic == COIL_TOPIC;
    messages.push_back({body.at(coil ? "number" : "id").get<std::int64_t>(),
                        coil ? 0 : body.at("count").get<std::int64_t>(), std::move(body)});
  }
  return messages;
}

// The keys in the order first seen: what a consumer keeps when it drops repeats.
std::vector<std::int64_t> FirstSeen(const std::vector<Message>& messages) {
  std::vector<std::int64_t> keys;
  std::set<std::int64_t> seen;
  for (const Message& message : messages) {
    if (seen.insert(message.key).second) keys.push_back(message.key);
  }
  return keys;
}

std::vector<std::int64_t> Range(std::int64_t first, std::int64_t last) {
  std::vector<std::int64_t> keys;
  for (std::int64_t key = first; key <= last; ++key) keys.push_back(key);
  return keys;
}

// What the journal holds for the reader to see: the ended coils' numbers and the events' ids.
struct Held {
  std::vector<std::int64_t> coils;
  std::vector<std::int64_t> events;
};

Held InJournal(const std::string& path) {
  journal::JournalReader reader;
  Held held;
  EXPECT_TRUE(reader.Open(path));
  std::vector<journal::CoilRecord> coils;
  EXPECT_TRUE(reader.CoilsAfter(0, ALL, 100000, coils));
  for (const auto& coil : coils) held.coils.push_back(coil.number);
  std::vector<journal::EventRecord> events;
  EXPECT_TRUE(reader.EventsAfter(0, 0, ALL, ALL, 100000, events));
  for (const auto& event : events) held.events.push_back(event.id);
  return held;
}

// Waits until every coil and event of `held` arrived at `reader`; what arrived.
std::vector<Received> WaitForAll(const TestMqttClient& reader, const Held& held) {
  return reader.WaitForMessages([&](const std::vector<Received>& received) {
    std::set<std::int64_t> coils;
    std::set<std::int64_t> events;
    for (const Received& each : received) {
      const json body = json::parse(each.payload);
      if (each.topic == COIL_TOPIC) coils.insert(body.at("number").get<std::int64_t>());
      if (each.topic == EVENT_TOPIC) events.insert(body.at("id").get<std::int64_t>());
    }
    return coils.size() >= held.coils.size() && events.size() >= held.events.size();
  });
}

// Waits until `reader` saw every coil from `first` to `last`; what arrived.
std::vector<Received> WaitForCoils(const TestMqttClient& reader, std::int64_t first,
                                   std::int64_t last) {
  const std::vector<std::int64_t> wanted = Range(first, last);
  return reader.WaitForMessages([&](const std::vector<Received>& received) {
    std::set<std::int64_t> coils;
    for (const Message& coil : On(received, COIL_TOPIC)) coils.insert(coil.key);
    return std::includes(coils.begin(), coils.end(), wanted.begin(), wanted.end());
  });
}

// Each stream's marks, in the order posted, never behind the one before.
std::string MarksGoOnlyForwards(const std::vector<journal::Forwarded>& posted) {
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> last;
  for (const journal::Forwarded& mark : posted) {
    const std::pair<std::int64_t, std::int64_t> now{mark.upto, mark.count};
    const auto before = last.find(mark.stream);
    if (before != last.end() && now < before->second) {
      return mark.stream + " went back from " + std::to_string(before->second.first) + " to " +
             std::to_string(mark.upto);
    }
    last[mark.stream] = now;
  }
  return "";
}

class PlantForwarderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!MosquittoInstalled()) GTEST_SKIP() << MOSQUITTO_MISSING;
  }

  ForwardingSetup SetupFor(const MosquittoBroker& broker) const { return SetupFor(broker.Port()); }
  ForwardingSetup SetupFor(int port) const {
    ForwardingSetup setup;
    setup.url = "mqtt://127.0.0.1:" + std::to_string(port);
    setup.journalPath = journalPath;
    return setup;
  }

  windrel::testing::TempDir dir;
  std::string journalPath = dir.File("journal.db");
};

TEST_F(PlantForwarderTest, CoilsAndEventsArriveInOrderWithTheirFieldsAndTheMarksFollow) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/S1/#");
  ForwardingStation station(SetupFor(broker));
  for (const char* recipe : {"Solenoid", "Bobbin", "Toroid"}) station.WindCoil(recipe);
  station.Journal().Flush();
  const Held held = InJournal(journalPath);
  ASSERT_EQ(held.coils, Range(1, 3));

  const std::vector<Received> received = WaitForAll(plant, held);
  const std::vector<Message> coils = On(received, COIL_TOPIC);
  const std::vector<Message> events = On(received, EVENT_TOPIC);
  // Nothing was lost on the way, so nothing came twice.
  std::vector<std::int64_t> coilKeys;
  for (const Message& coil : coils) coilKeys.push_back(coil.key);
  EXPECT_EQ(coilKeys, held.coils);
  std::vector<std::int64_t> eventKeys;
  for (const Message& event : events) eventKeys.push_back(event.key);
  EXPECT_EQ(eventKeys, held.events);
  for (const Received& each : received) EXPECT_FALSE(each.retained) << each.topic;

  journal::JournalReader reader;
  ASSERT_TRUE(reader.Open(journalPath));
  journal::CoilRecord second;
  ASSERT_TRUE(reader.Coil(2, second));
  ASSERT_EQ(coils.size(), 3u);
  const json& body = coils[1].body;
  EXPECT_EQ(body.at("station"), "S1");
  EXPECT_EQ(body.at("recipe"), "Bobbin");
  EXPECT_EQ(body.at("recipe_sha256"), second.recipeSha256);
  EXPECT_EQ(body.at("outcome"), "completed");
  EXPECT_EQ(body.at("home"), 1.1);
  EXPECT_EQ(body.at("tensions"), json({100, 120}));
  ASSERT_EQ(body.at("marks").size(), 1u);
  EXPECT_EQ(body.at("marks")[0].at("kind"), "cycle_start");
  // The command of coil 2 is filed under it.
  const auto command = std::find_if(events.begin(), events.end(), [](const Message& event) {
    return event.body.at("text") == "RUN COIL Bobbin";
  });
  ASSERT_NE(command, events.end());
  EXPECT_EQ(command->body.at("kind"), "command");
  EXPECT_EQ(command->body.at("coil"), 2);

  // Every record says which journal it is of.
  ASSERT_TRUE(journal::IsJournalId(reader.Journal())) << reader.Journal();
  for (const std::vector<Message>* stream : {&coils, &events}) {
    for (const Message& message : *stream) EXPECT_EQ(message.body.at("journal"), reader.Journal());
  }

  EXPECT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, 3));
  EXPECT_TRUE(station.Marks().WaitFor(journal::EVENT_STREAM, held.events.back()));
  EXPECT_EQ(MarksGoOnlyForwards(station.Marks().Posted()), "");
  EXPECT_EQ(station.ForeignAcknowledgements(), 0);
  EXPECT_EQ(station.PublishedTwice(), 0);
  station.Close();
  std::int64_t upto = 0;
  std::int64_t count = 0;
  ASSERT_TRUE(reader.ForwardedMark(journal::COIL_STREAM, upto, count));
  EXPECT_EQ(upto, 3);
}

TEST_F(PlantForwarderTest, RefusedPublishesAreTriedAgainAndTheWindowIsKept) {
  MosquittoBroker broker({.persistent = true});
  TestMqttClient plant(broker.Port(), "plant", false);
  plant.Subscribe(COIL_TOPIC);
  // All of them waiting when the link comes up, so that only the window holds them back.
  broker.Stop();
  ForwardingSetup setup = SetupFor(broker);
  setup.window = 4;
  setup.refuseEvery = 7;  // beyond the window: a refusal never hides it
  ForwardingStation station(setup);
  for (int i = 1; i <= 20; ++i) station.WindCoil("C" + std::to_string(i));
  station.Journal().Flush();
  broker.Start();

  std::vector<std::int64_t> keys;
  for (const Message& coil : On(WaitForCoils(plant, 1, 20), COIL_TOPIC)) keys.push_back(coil.key);
  EXPECT_EQ(keys, Range(1, 20));
  EXPECT_GE(station.MostOutstanding(), 1);
  EXPECT_LE(station.MostOutstanding(), 4);
}

TEST_F(PlantForwarderTest, ABrokerOutageInTheMiddleLosesNothing) {
  MosquittoBroker broker({.persistent = true});
  TestMqttClient plant(broker.Port(), "plant", false);
  plant.Subscribe("windrel/S1/#");
  ForwardingStation station(SetupFor(broker));
  station.WindCoil("Before");
  ASSERT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, 1));

  // The last one before the stop may be in flight when the broker goes.
  station.WindCoil("AtTheStop");
  broker.Stop();
  for (int i = 1; i <= 5; ++i) station.WindCoil("During" + std::to_string(i));
  station.Journal().Flush();
  broker.Start();

  const Held held = InJournal(journalPath);
  ASSERT_EQ(held.coils, Range(1, 7));
  const std::vector<Received> received = WaitForAll(plant, held);
  EXPECT_EQ(FirstSeen(On(received, COIL_TOPIC)), held.coils);
  EXPECT_EQ(FirstSeen(On(received, EVENT_TOPIC)), held.events);
  EXPECT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, 7));
  EXPECT_EQ(MarksGoOnlyForwards(station.Marks().Posted()), "");
  // What was in flight at the stop libmosquitto sent again, not the forwarder.
  EXPECT_EQ(station.PublishedTwice(), 0);
}

// Waits until `done` holds, or patience ran out; whether it holds.
template <typename Done>
bool WaitUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + MQTT_PATIENCE;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST_F(PlantForwarderTest, WhatABrokerLostInFlightGoesOutAgainFromTheMarks) {
  // The reader's session is saved at this first stop; the station's session is clean and never
  // kept, so the broker that comes back knows nothing of what the station had sent it.
  MosquittoBroker broker({.persistent = true});
  TestMqttClient plant(broker.Port(), "plant", false);
  plant.Subscribe(COIL_TOPIC);
  broker.Stop();
  broker.Start();
  ForwardingSetup setup = SetupFor(broker);
  setup.resendTimeout = std::chrono::seconds(2);
  ForwardingStation station(setup);
  station.WindCoil("Before");
  ASSERT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, 1));
  // The reader has it: the broker that comes back will not.
  ASSERT_EQ(FirstSeen(On(WaitForCoils(plant, 1, 1), COIL_TOPIC)), Range(1, 1));

  broker.Freeze();
  constexpr int IN_FLIGHT = 30;
  for (int i = 1; i <= IN_FLIGHT; ++i) station.WindCoil("InFlight" + std::to_string(i));
  station.Journal().Flush();
  ASSERT_TRUE(WaitUntil([&] { return station.PublishedOn(COIL_TOPIC) >= 1 + IN_FLIGHT; }));
  broker.Kill();
  broker.Start();

  const Held held = InJournal(journalPath);
  ASSERT_EQ(held.coils, Range(1, 1 + IN_FLIGHT));
  EXPECT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, 1 + IN_FLIGHT));
  EXPECT_TRUE(station.Marks().WaitFor(journal::EVENT_STREAM, held.events.back()));
  EXPECT_EQ(FirstSeen(On(WaitForCoils(plant, 2, 1 + IN_FLIGHT), COIL_TOPIC)),
            Range(1, 1 + IN_FLIGHT));
  EXPECT_EQ(MarksGoOnlyForwards(station.Marks().Posted()), "");
}

TEST_F(PlantForwarderTest, WhatIsSentAgainAndNeverAcknowledgedIsReadAgainFromTheMarks) {
  // The first connection ends with three messages in flight; the broker that takes the
  // reconnect never acknowledges them when libmosquitto sends them again.
  ScriptedBroker broker({.dropFirstAfter = 3, .ignoreResent = true});
  ForwardingSetup setup = SetupFor(broker.Port());
  setup.resendTimeout = std::chrono::seconds(1);
  ForwardingStation station(setup);
  for (const char* recipe : {"Solenoid", "Bobbin", "Toroid"}) station.WindCoil(recipe);
  station.Journal().Flush();
  const Held held = InJournal(journalPath);
  ASSERT_EQ(held.coils, Range(1, 3));

  // No halt: the session made anew, the forwarder read again from its marks, all of it taken.
  EXPECT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, 3));
  EXPECT_TRUE(station.Marks().WaitFor(journal::EVENT_STREAM, held.events.back()));
  EXPECT_GE(broker.Ignored(), 1);
  EXPECT_GE(station.PublishedTwice(), 1);
  std::set<std::int64_t> coils;
  for (const std::string& payload : broker.Acknowledged()) {
    const json body = json::parse(payload);
    if (body.contains("number")) coils.insert(body.at("number").get<std::int64_t>());
  }
  EXPECT_EQ(coils, (std::set<std::int64_t>{1, 2, 3}));
  EXPECT_EQ(MarksGoOnlyForwards(station.Marks().Posted()), "");
}

TEST_F(PlantForwarderTest, ACoilTheBrokerRefusesKeepsItsMarkUntilTheBrokerTakesIt) {
  MosquittoBroker broker({.acl = "topic readwrite windrel/S1/event\ntopic read windrel/#\n"});
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/S1/#");
  ForwardingStation station(SetupFor(broker));
  station.WindCoil("Solenoid");
  station.WindCoil("Bobbin");
  station.Journal().Flush();
  const Held held = InJournal(journalPath);
  ASSERT_EQ(held.coils, Range(1, 2));

  // The events go; the coils are refused and their mark stays.
  ASSERT_TRUE(station.Marks().WaitFor(journal::EVENT_STREAM, held.events.back()));
  ASSERT_TRUE(WaitUntil([&] { return station.Refused() >= 2; })) << broker.Log();
  for (const journal::Forwarded& mark : station.Marks().Posted()) {
    EXPECT_NE(mark.stream, journal::COIL_STREAM) << mark.upto;
  }
  const std::vector<PlantLinkState> states = station.States();
  EXPECT_NE(std::find(states.begin(), states.end(),
                      PlantLinkState::OnlineRefusing("not authorised for windrel/S1/coil")),
            states.end());
  EXPECT_TRUE(On(plant.Messages(), COIL_TOPIC).empty());

  // The access list put right: the coils go out, in order, and are marked.
  broker.SetAcl("topic readwrite windrel/S1/#\ntopic read windrel/#\n");
  EXPECT_EQ(FirstSeen(On(WaitForCoils(plant, 1, 2), COIL_TOPIC)), Range(1, 2));
  EXPECT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, 2));
  EXPECT_EQ(MarksGoOnlyForwards(station.Marks().Posted()), "");
}

TEST_F(PlantForwarderTest, AGrownBurstIsSentAgainWithItsNewCount) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe(EVENT_TOPIC);
  ForwardingStation station(SetupFor(broker));
  const auto noReply = [] {
    return journal::Event{journal::Clock::now(), journal::EventKind::Link, "no reply", 1};
  };
  station.Journal().Post(noReply());
  const auto isBurst = [](const Message& event) { return event.body.at("text") == "no reply"; };
  const auto burstsWith = [&](std::int64_t count) {
    return [&, count](const std::vector<Received>& received) {
      const std::vector<Message> events = On(received, EVENT_TOPIC);
      return std::any_of(events.begin(), events.end(),
                         [&](const Message& e) { return isBurst(e) && e.count == count; });
    };
  };
  plant.WaitForMessages(burstsWith(1));
  station.Journal().Post(noReply());
  std::vector<Message> bursts = On(plant.WaitForMessages(burstsWith(2)), EVENT_TOPIC);
  std::erase_if(bursts, [&](const Message& event) { return !isBurst(event); });
  ASSERT_EQ(bursts.size(), 2u);
  EXPECT_EQ(bursts[0].key, bursts[1].key);
  EXPECT_EQ(bursts[0].count, 1);
  EXPECT_EQ(bursts[1].count, 2);
  EXPECT_EQ(bursts[1].body.at("time"), bursts[0].body.at("time"));
  EXPECT_TRUE(station.Marks().WaitFor(journal::EVENT_STREAM, bursts[1].key, 2));
  EXPECT_EQ(MarksGoOnlyForwards(station.Marks().Posted()), "");
}

TEST_F(PlantForwarderTest, AJournalReplacedByANewFileIsForwardedFromItsBeginning) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe(COIL_TOPIC);
  ForwardingStation station(SetupFor(broker));
  for (const char* recipe : {"Old1", "Old2", "Old3"}) station.WindCoil(recipe);
  station.Journal().Flush();
  // Everything of the old file forwarded and marked first: a mark for it that came after the
  // file was replaced would be the new file's too.
  const Held old = InJournal(journalPath);
  ASSERT_EQ(old.coils, Range(1, 3));
  ASSERT_FALSE(old.events.empty());
  ASSERT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, 3));
  ASSERT_TRUE(station.Marks().WaitFor(journal::EVENT_STREAM, old.events.back()));

  station.ReplaceJournal(dir.File("journal.db.broken-test"));
  station.Marks().Clear();
  station.WindCoil("New1");
  station.WindCoil("New2");
  station.Journal().Flush();
  ASSERT_EQ(InJournal(journalPath).coils, Range(1, 2));

  // A consumer that drops repeats as the README tells it, by (station, journal, number), keeps
  // the new file's coils 1 and 2; by the number alone it would drop them as repeats.
  std::vector<std::string> recipes;
  std::set<std::tuple<std::string, std::string, std::int64_t>> seen;
  std::map<std::string, std::set<std::int64_t>> numbersOfJournal;
  const std::vector<Received> received = plant.WaitForMessages(5);
  for (const Message& coil : On(received, COIL_TOPIC)) {
    const std::string journal = coil.body.at("journal").get<std::string>();
    EXPECT_TRUE(journal::IsJournalId(journal)) << journal;
    numbersOfJournal[journal].insert(coil.key);
    if (seen.emplace(coil.body.at("station").get<std::string>(), journal, coil.key).second) {
      recipes.push_back(coil.body.at("recipe").get<std::string>());
    }
  }
  EXPECT_EQ(recipes, (std::vector<std::string>{"Old1", "Old2", "Old3", "New1", "New2"}));
  EXPECT_EQ(numbersOfJournal.size(), 2u);
  // The new file's own marks, from its beginning.
  ASSERT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, 2));
  EXPECT_EQ(MarksGoOnlyForwards(station.Marks().Posted()), "");
  station.Close();
  journal::JournalReader reader;
  ASSERT_TRUE(reader.Open(journalPath));
  std::int64_t upto = 0;
  std::int64_t count = 0;
  ASSERT_TRUE(reader.ForwardedMark(journal::COIL_STREAM, upto, count));
  EXPECT_EQ(upto, 2);
}

// The forwarder reads no further than the writer's durable mark: a record committed but not
// yet synced to the disk (as the writer leaves one between a commit and its sync, or a station
// that died before the sync) is not sent, and goes out once a synchronous commit covers it.
TEST_F(PlantForwarderTest, ARecordCommittedButNotYetDurableIsSentOnlyOnceItIs) {
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe(EVENT_TOPIC);
  ForwardingStation station(SetupFor(broker));
  station.Journal().Post(
      journal::Event{journal::Clock::now(), journal::EventKind::Command, "Home"});
  station.Journal().Flush();
  const std::int64_t before = InJournal(journalPath).events.back();
  ASSERT_TRUE(station.Marks().WaitFor(journal::EVENT_STREAM, before));

  {
    // Two events committed, the mark moved over the first alone.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(journalPath.c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    const std::string now = std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               journal::Clock::now().time_since_epoch())
                                               .count());
    const std::string sql =
        "BEGIN IMMEDIATE;"
        "INSERT INTO events(time, last_time, kind, text) VALUES(" +
        now + ", " + now +
        ", 'command', 'Durable');"
        "INSERT INTO events(time, last_time, kind, text) VALUES(" +
        now + ", " + now +
        ", 'command', 'NotDurable');"
        "UPDATE durable SET upto = " +
        std::to_string(before + 1) +
        ", count = 1 WHERE stream = 'event';"
        "COMMIT;";
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << error;
    sqlite3_free(error);
    sqlite3_close(db);
  }
  station.WakeForwarder();
  // The mark is posted by the forwarder's thread after the look that published the durable
  // one, which would have published the one after it too, had it been read.
  ASSERT_TRUE(station.Marks().WaitFor(journal::EVENT_STREAM, before + 1));
  const auto published = [&](const std::string& text) {
    for (const std::string& payload : station.Published()) {
      if (json::parse(payload).at("text") == text) return true;
    }
    return false;
  };
  EXPECT_TRUE(published("Durable"));
  EXPECT_FALSE(published("NotDurable"));

  // The writer's next commit syncs the file: both go out, in order.
  station.Journal().Post(
      journal::Event{journal::Clock::now(), journal::EventKind::Command, "Stop"});
  station.Journal().Flush();
  ASSERT_TRUE(station.Marks().WaitFor(journal::EVENT_STREAM, before + 3));
  std::vector<std::string> texts;
  const auto stopArrived = [](const std::vector<Received>& received) {
    const std::vector<Message> events = On(received, EVENT_TOPIC);
    return std::any_of(events.begin(), events.end(),
                       [](const Message& event) { return event.body.at("text") == "Stop"; });
  };
  for (const Message& event : On(plant.WaitForMessages(stopArrived), EVENT_TOPIC)) {
    texts.push_back(event.body.at("text").get<std::string>());
  }
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(texts.end() - 3, texts.end()),
            (std::vector<std::string>{"Durable", "NotDurable", "Stop"}));
}

struct KillCase {
  const char* name;
  bool brokerUp;  // while the killed station wrote its records
  int coils;
  int window;
  std::int64_t markBeforeKill = 0;  // with the broker up: killed once the journal has it
};

void PrintTo(const KillCase& kill, std::ostream* out) {
  *out << kill.name;
}

class KilledStationTest : public PlantForwarderTest,
                          public ::testing::WithParamInterface<KillCase> {};

TEST_P(KilledStationTest, ANewStationOnTheJournalDeliversEverythingNotAcknowledged) {
  const KillCase& kill = GetParam();
  MosquittoBroker broker;
  std::unique_ptr<TestMqttClient> before;
  if (kill.brokerUp) {
    before = std::make_unique<TestMqttClient>(broker.Port(), "before");
    before->Subscribe(COIL_TOPIC);
  } else {
    broker.Stop();
  }
  windrel::testing::ChildProcess child;
  std::string why;
  ASSERT_TRUE(child.Start({PLANT_FORWARD_CHILD, broker.Url(), journalPath,
                           std::to_string(kill.coils), std::to_string(kill.window)},
                          &why))
      << why;
  // Killed once its journal holds a mark, with more to forward; or with the broker down, once
  // everything is written.
  const std::string until =
      kill.brokerUp ? "mark " + std::to_string(kill.markBeforeKill) : "written";
  for (std::optional<std::string> line = child.ReadLine();; line = child.ReadLine()) {
    ASSERT_TRUE(line) << "the station ended before " << until;
    if (*line == "written" || (kill.brokerUp && line->starts_with("mark ") &&
                               std::stoll(line->substr(5)) >= kill.markBeforeKill)) {
      break;
    }
  }
  child.Stop(SIGKILL);
  if (!kill.brokerUp) broker.Start();

  std::int64_t mark = 0;
  std::int64_t count = 0;
  {
    journal::JournalReader reader;
    ASSERT_TRUE(reader.Open(journalPath));
    ASSERT_TRUE(reader.ForwardedMark(journal::COIL_STREAM, mark, count));
  }
  if (kill.brokerUp) {
    // A file moved aside shows here, beside the journal the mark was meant for.
    EXPECT_GE(mark, kill.markBeforeKill) << "files: " << ::testing::PrintToString(dir.Entries());
  } else {
    EXPECT_EQ(mark, 0);
  }
  TestMqttClient after(broker.Port(), "after");
  after.Subscribe(COIL_TOPIC);
  ForwardingStation station(SetupFor(broker));
  // Once this is written, the new writer has marked a coil the killed station left running
  // interrupted: the record is final and goes out too.
  station.Journal().Post(journal::Event{journal::Clock::now(), journal::EventKind::Station, "on"});
  station.Journal().Flush();
  const Held held = InJournal(journalPath);
  ASSERT_FALSE(held.coils.empty());
  const std::int64_t last = held.coils.back();
  ASSERT_TRUE(station.Marks().WaitFor(journal::COIL_STREAM, last));

  // The new station starts from the mark: only what was not acknowledged comes again.
  EXPECT_EQ(FirstSeen(On(WaitForCoils(after, mark + 1, last), COIL_TOPIC)), Range(mark + 1, last));
  if (before) {
    EXPECT_EQ(FirstSeen(On(WaitForCoils(*before, 1, last), COIL_TOPIC)), Range(1, last));
  }
  EXPECT_EQ(MarksGoOnlyForwards(station.Marks().Posted()), "");
}

INSTANTIATE_TEST_SUITE_P(Kills, KilledStationTest,
                         ::testing::Values(KillCase{"WithTheBrokerDown", false, 30, 200},
                                           KillCase{"MidForwarding", true, 300, 1, 5}),
                         [](const auto& each) { return std::string(each.param.name); });

}  // namespace
}  // namespace windrel::plant::testing
