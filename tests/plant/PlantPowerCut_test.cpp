// Store and forward through a power cut: what the plant was sent must still be in the journal
// when the station comes back, under the same key, so that no number or id is used again for
// another record.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ForwardingStation.h"
#include "JournalReader.h"
#include "MosquittoBroker.h"
#include "PowerCutVfs.h"
#include "TempDir.h"
#include "TestMqttClient.h"

namespace windrel::plant::testing {
namespace {

using json = nlohmann::json;
using windrel::testing::PowerCutVfs;
using windrel::testing::TempDir;

const std::string COIL_TOPIC = "windrel/S1/coil";
const std::string EVENT_TOPIC = "windrel/S1/event";

// Each key the plant received, with what it said first: a coil's recipe, an event's text; and
// the keys that came again saying something else, which a consumer dropping repeats never sees.
struct Sent {
  std::map<std::int64_t, std::string> coils;
  std::map<std::int64_t, std::string> events;
  std::string reused;
};

void Keep(std::map<std::int64_t, std::string>& keys, std::int64_t key, const std::string& text,
          std::string& reused) {
  const auto [kept, first] = keys.emplace(key, text);
  if (!first && kept->second != text) {
    reused += std::to_string(key) + " (" + kept->second + ", then " + text + ") ";
  }
}

Sent SentOf(const std::vector<Received>& received) {
  Sent sent;
  for (const Received& each : received) {
    const json body = json::parse(each.payload);
    if (each.topic == COIL_TOPIC) {
      Keep(sent.coils, body.at("number").get<std::int64_t>(), body.at("recipe").get<std::string>(),
           sent.reused);
    } else if (each.topic == EVENT_TOPIC) {
      Keep(sent.events, body.at("id").get<std::int64_t>(), body.at("text").get<std::string>(),
           sent.reused);
    }
  }
  return sent;
}

// Every record the file holds, durable or not.
constexpr std::int64_t ALL = std::numeric_limits<std::int64_t>::max();

Sent InJournal(const std::string& path) {
  Sent held;
  journal::JournalReader reader;
  EXPECT_TRUE(reader.Open(path));
  std::vector<journal::CoilRecord> coils;
  EXPECT_TRUE(reader.CoilsAfter(0, ALL, 100000, coils));
  for (const auto& coil : coils) held.coils[coil.number] = coil.recipe;
  std::vector<journal::EventRecord> events;
  EXPECT_TRUE(reader.EventsAfter(0, 0, ALL, ALL, 100000, events));
  for (const auto& event : events) held.events[event.id] = event.text;
  return held;
}

// Waits until the plant has every record the journal at `path` holds; what it received.
std::vector<Received> WaitForJournal(const TestMqttClient& plant, const std::string& path) {
  const Sent held = InJournal(path);
  return plant.WaitForMessages([&](const std::vector<Received>& received) {
    const Sent sent = SentOf(received);
    return sent.coils.size() >= held.coils.size() && sent.events.size() >= held.events.size();
  });
}

// The keys of `sent` that the journal does not hold with the same content.
std::string Mismatches(const std::map<std::int64_t, std::string>& sent,
                       const std::map<std::int64_t, std::string>& held) {
  std::string found;
  for (const auto& [key, text] : sent) {
    const auto kept = held.find(key);
    if (kept == held.end()) {
      found += std::to_string(key) + " (" + text + ": missing) ";
    } else if (kept->second != text) {
      found += std::to_string(key) + " (" + text + ", now " + kept->second + ") ";
    }
  }
  return found;
}

TEST(PlantPowerCut, NothingThePlantWasSentIsLostAndNoKeyIsUsedAgain) {
  if (!MosquittoInstalled()) GTEST_SKIP() << MOSQUITTO_MISSING;
  PowerCutVfs disk;
  TempDir dir;
  const std::string journalPath = dir.File("journal.db");
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/S1/#");
  ForwardingSetup setup;
  setup.url = broker.Url();
  setup.journalPath = journalPath;

  auto station = std::make_unique<ForwardingStation>(setup);
  station->WindCoil("Before");
  // Events between coils, as a jogging operator makes them.
  for (int i = 0; i < 5; ++i) {
    station->Journal().Post(journal::Event{journal::Clock::now(), journal::EventKind::Command,
                                           "Jog before " + std::to_string(i)});
  }
  station->Journal().Flush();
  WaitForJournal(plant, journalPath);

  disk.PowerCut();
  station.reset();
  ASSERT_EQ(disk.PowerOn(), "");

  station = std::make_unique<ForwardingStation>(setup);
  for (int i = 0; i < 5; ++i) {
    station->Journal().Post(journal::Event{journal::Clock::now(), journal::EventKind::Command,
                                           "Jog after " + std::to_string(i)});
  }
  station->WindCoil("After");
  station->Journal().Flush();
  const Sent sent = SentOf(WaitForJournal(plant, journalPath));
  station->Close();

  EXPECT_EQ(sent.reused, "");
  const Sent held = InJournal(journalPath);
  EXPECT_EQ(Mismatches(sent.coils, held.coils), "");
  EXPECT_EQ(Mismatches(sent.events, held.events), "");
}

}  // namespace
}  // namespace windrel::plant::testing
