// The journal as the drive thread and the window meet it: what one Post() costs the caller
// while the writer writes behind it (an event; a coil's start or end), and how many events a
// second the writer keeps up with when a synchronous coil record comes every N events, or with
// events alone, N at a time.
// The journal lives in $TMPDIR (or /tmp); put that on the disk the station would use.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "JournalWriter.h"
#include "ScratchFolder.h"

namespace windrel::journal {
namespace {

using windrel::bench::ScratchFolder;

using Steady = std::chrono::steady_clock;

WriterOptions OptionsIn(const ScratchFolder& folder) {
  WriterOptions options;
  options.path = folder.File("journal.db");
  return options;
}

// A recipe's .krm bytes of about a thousand rows.
std::vector<std::byte> Krm() {
  std::vector<std::byte> bytes(20000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::byte>(i * 13);
  return bytes;
}

CoilStarted Coil(const std::vector<std::byte>& krm) {
  CoilStarted coil;
  coil.time = Clock::now();
  coil.recipe = "Solenoid";
  coil.krm = krm;
  coil.numCoils = 8;
  coil.layers = 120;
  coil.home = 1.25f;
  coil.tensions = {100, 110, 120, 130, 140, 150, 160, 170};
  coil.rows = 1000;
  return coil;
}

// The median, 99th percentile and longest of the samples, in microseconds.
void ReportSpread(benchmark::State& state, std::vector<double>& micros) {
  if (micros.empty()) return;
  std::sort(micros.begin(), micros.end());
  const auto at = [&](double fraction) {
    return micros[static_cast<std::size_t>(fraction * static_cast<double>(micros.size() - 1))];
  };
  state.counters["median_us"] = at(0.5);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = micros.back();
}

// One event posted; the writer drains the queue behind it, and a flush now and then (outside
// the measured time) keeps the queue from growing beyond what a station would ever post.
void BM_PostEvent(benchmark::State& state) {
  ScratchFolder folder;
  JournalWriter writer(OptionsIn(folder));
  std::vector<double> micros;
  std::int64_t posted = 0;
  for (auto _ : state) {
    Event event{Clock::now(), EventKind::Message, "Row 1234 reached", posted};
    const auto start = Steady::now();
    writer.Post(std::move(event));
    const std::chrono::duration<double> took = Steady::now() - start;
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
    if (++posted % 4096 == 0) writer.Flush();
  }
  ReportSpread(state, micros);
}
BENCHMARK(BM_PostEvent)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(200000);

// A coil's start (with its recipe's 20 kB, moved in) and its end, posted in turn.
void BM_PostCoilRecord(benchmark::State& state) {
  ScratchFolder folder;
  JournalWriter writer(OptionsIn(folder));
  const std::vector<std::byte> krm = Krm();
  std::vector<double> micros;
  std::int64_t posted = 0;
  for (auto _ : state) {
    Entry entry = posted % 2 == 0 ? Entry(Coil(krm)) : Entry(CoilEnded{Clock::now()});
    const auto start = Steady::now();
    writer.Post(std::move(entry));
    const std::chrono::duration<double> took = Steady::now() - start;
    state.SetIterationTime(took.count());
    micros.push_back(took.count() * 1e6);
    if (++posted % 256 == 0) writer.Flush();
  }
  ReportSpread(state, micros);
}
BENCHMARK(BM_PostCoilRecord)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(4000);

// Events as fast as they can be posted, a coil's start and end (each a synchronous commit)
// every `range(0)` events; each iteration ends when all of it is on disk.
void BM_WriterThroughput(benchmark::State& state) {
  ScratchFolder folder;
  JournalWriter writer(OptionsIn(folder));
  const std::vector<std::byte> krm = Krm();
  const std::int64_t eventsPerCoil = state.range(0);
  for (auto _ : state) {
    writer.Post(Coil(krm));
    for (std::int64_t i = 0; i < eventsPerCoil; ++i) {
      // Alternating texts: every event is a row of its own, none folds into a burst.
      writer.Post(Event{Clock::now(), EventKind::Link, i % 2 ? "no reply" : "back", i % 2});
    }
    writer.Post(CoilEnded{Clock::now()});
    writer.Flush();
  }
  const auto events = static_cast<double>(state.iterations() * eventsPerCoil);
  state.counters["events_per_s"] = benchmark::Counter(events, benchmark::Counter::kIsRate);
  state.counters["coils_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriterThroughput)
    ->Arg(1000)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

// Events alone, `range(0)` at a time, each batch waited for: no coil's commit makes them
// durable, so every write of the writer ends with a synchronous commit of its own.
void BM_WriterThroughputEventsAlone(benchmark::State& state) {
  ScratchFolder folder;
  JournalWriter writer(OptionsIn(folder));
  const std::int64_t batch = state.range(0);
  for (auto _ : state) {
    for (std::int64_t i = 0; i < batch; ++i) {
      writer.Post(Event{Clock::now(), EventKind::Link, i % 2 ? "no reply" : "back", i % 2});
    }
    writer.Flush();
  }
  const auto events = static_cast<double>(state.iterations() * batch);
  state.counters["events_per_s"] = benchmark::Counter(events, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WriterThroughputEventsAlone)
    ->Arg(1000)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(3.0);

}  // namespace
}  // namespace windrel::journal

BENCHMARK_MAIN();
