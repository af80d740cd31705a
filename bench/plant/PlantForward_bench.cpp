// The plant link's store and forward on one machine, against Debian's mosquitto on loopback:
//  - a coil's end, posted to the journal's writer, to its record at a subscriber: the writer's
//    synchronous commit, the forwarder's read of the journal, the publish and the broker's
//    delivery (median and 99th percentile);
//  - the same for an event, which is sent only once a synchronous commit made it durable;
//  - 10,000 records (coils and events) that waited in the journal through an outage: from the
//    broker's start to the broker's acknowledgement of the last one, and to the last one at a
//    subscriber. The subscriber is libmosquitto's own client, which reconnects a second after
//    it lost the broker; `first_s` tells when it was back, so the station's share shows.
// The journal lives in $TMPDIR (or /tmp); put that on the disk the station would use.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ForwardingStation.h"
#include "JournalBuilder.h"
#include "JournalReader.h"
#include "MosquittoBroker.h"
#include "TempDir.h"
#include "TestMqttClient.h"

namespace windrel::plant::testing {
namespace {

using Steady = std::chrono::steady_clock;

double SecondsSince(Steady::time_point start) {
  return std::chrono::duration<double>(Steady::now() - start).count();
}

// The median and 99th percentile of the samples, in milliseconds.
void ReportSpread(benchmark::State& state, std::vector<double>& millis) {
  if (millis.empty()) return;
  std::sort(millis.begin(), millis.end());
  const auto at = [&](double fraction) {
    return millis[static_cast<std::size_t>(fraction * static_cast<double>(millis.size() - 1))];
  };
  state.counters["median_ms"] = at(0.5);
  state.counters["p99_ms"] = at(0.99);
  state.counters["max_ms"] = millis.back();
}

journal::CoilStarted Coil() {
  journal::CoilStarted coil;
  coil.time = journal::Clock::now();
  coil.recipe = "Solenoid";
  const std::string krm(2000, 'r');
  for (char c : krm) coil.krm.push_back(static_cast<std::byte>(c));
  coil.numCoils = 8;
  coil.layers = 120;
  coil.home = 1.25f;
  coil.tensions = {100, 110, 120, 130, 140, 150, 160, 170};
  coil.rows = 100;
  return coil;
}

void BM_CoilEndToSubscriber(benchmark::State& state) {
  windrel::testing::TempDir dir;
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/S1/coil");
  ForwardingStation station({broker.Url(), dir.File("journal.db")});
  std::vector<double> millis;
  std::size_t coils = 0;
  for (auto _ : state) {
    station.Journal().Post(Coil());
    station.Journal().Post(
        journal::CoilMark{journal::Clock::now(), journal::CoilMarkKind::CycleStart});
    station.Journal().Flush();
    const Steady::time_point start = Steady::now();
    station.Journal().Post(journal::CoilEnded{journal::Clock::now(), journal::Outcome::Completed});
    ++coils;
    if (plant.WaitForMessages(coils).size() < coils) {
      state.SkipWithError("a coil record did not arrive");
      break;
    }
    const double took = SecondsSince(start);
    state.SetIterationTime(took);
    millis.push_back(took * 1e3);
  }
  ReportSpread(state, millis);
}
BENCHMARK(BM_CoilEndToSubscriber)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_EventToSubscriber(benchmark::State& state) {
  windrel::testing::TempDir dir;
  MosquittoBroker broker;
  TestMqttClient plant(broker.Port(), "plant");
  plant.Subscribe("windrel/S1/event");
  ForwardingStation station({broker.Url(), dir.File("journal.db")});
  // The writer's own start goes first.
  station.Journal().Flush();
  std::size_t events = 1;
  if (plant.WaitForMessages(events).size() < events) {
    state.SkipWithError("the station's start did not arrive");
    return;
  }
  std::vector<double> millis;
  for (auto _ : state) {
    const Steady::time_point start = Steady::now();
    station.Journal().Post(
        journal::Event{journal::Clock::now(), journal::EventKind::Command, "Home"});
    ++events;
    if (plant.WaitForMessages(events).size() < events) {
      state.SkipWithError("an event did not arrive");
      break;
    }
    const double took = SecondsSince(start);
    state.SetIterationTime(took);
    millis.push_back(took * 1e3);
  }
  ReportSpread(state, millis);
}
BENCHMARK(BM_EventToSubscriber)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

constexpr int QUEUED_COILS = 5000;
constexpr int QUEUED_EVENTS = 5000;

// The records of a station that wound through an outage, made straight into the journal.
bool BuildQueuedJournal(const std::string& path) {
  rig::JournalBuilder builder;
  if (!builder.Create(path) || !builder.Begin()) return false;
  const journal::Time start = journal::Clock::now() - std::chrono::hours(10);
  for (int i = 0; i < QUEUED_COILS; ++i) {
    journal::CoilRecord coil;
    coil.recipe = "Solenoid";
    coil.recipeSha256 = std::string(64, 'a');
    coil.outcome = journal::Outcome::Completed;
    coil.started = start + std::chrono::seconds(7 * i);
    coil.ended = coil.started + std::chrono::seconds(6);
    coil.numCoils = 8;
    coil.layers = 120;
    coil.tensions = {100, 110, 120, 130};
    coil.rows = 100;
    coil.rowsStreamed = 100;
    coil.marks = {{coil.started, journal::CoilMarkKind::CycleStart}};
    if (!builder.AddCoil(coil)) return false;
  }
  for (int i = 0; i < QUEUED_EVENTS; ++i) {
    journal::EventRecord event;
    event.time = event.lastTime = start + std::chrono::seconds(7 * i + 1);
    event.kind = journal::EventKind::Command;
    event.coil = i + 1;
    event.text = "Cycle Start";
    if (!builder.AddEvent(event)) return false;
  }
  return builder.Commit().IsOk();
}

void BM_OutageBacklogToSubscriber(benchmark::State& state) {
  double ackedTotal = 0;
  double firstTotal = 0;
  for (auto _ : state) {
    windrel::testing::TempDir dir;
    const std::string path = dir.File("journal.db");
    MosquittoBroker broker({.persistent = true});
    TestMqttClient plant(broker.Port(), "plant", false);
    plant.Subscribe("windrel/S1/#");
    broker.Stop();
    if (!BuildQueuedJournal(path)) {
      state.SkipWithError("the journal could not be made");
      break;
    }
    ForwardingStation station({broker.Url(), path});
    // Once the writer opened the file, its own start is on record too.
    station.Journal().Post(journal::Sample{journal::Clock::now()});
    station.Journal().Flush();
    journal::JournalReader reader;
    std::int64_t coils = 0;
    std::int64_t events = 0;
    std::vector<journal::EventRecord> newest;
    if (!reader.Open(path) || !reader.CountCoils({}, coils) || !reader.CountEvents({}, events) ||
        !reader.Events({}, 0, 1, newest) || newest.empty()) {
      state.SkipWithError("the journal could not be read");
      break;
    }

    const Steady::time_point start = Steady::now();
    double acked = 0;
    std::thread marks([&] {
      station.Marks().WaitFor(journal::COIL_STREAM, coils);
      station.Marks().WaitFor(journal::EVENT_STREAM, newest.front().id);
      acked = SecondsSince(start);
    });
    broker.Start();
    plant.WaitForMessages(1);
    const double first = SecondsSince(start);
    const std::size_t total = static_cast<std::size_t>(coils + events);
    const bool all = plant.WaitForMessages(total).size() >= total;
    const double took = SecondsSince(start);
    marks.join();
    if (!all) {
      state.SkipWithError("not every record arrived");
      break;
    }
    state.SetIterationTime(took);
    ackedTotal += acked;
    firstTotal += first;
  }
  const auto runs = static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["acked_s"] = ackedTotal / runs;
  state.counters["first_s"] = firstTotal / runs;
  state.counters["records"] = QUEUED_COILS + QUEUED_EVENTS;
}
BENCHMARK(BM_OutageBacklogToSubscriber)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace windrel::plant::testing

BENCHMARK_MAIN();
