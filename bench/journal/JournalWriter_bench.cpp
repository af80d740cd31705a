// The journal as the drive thread and the window meet it: what one Post() costs the caller
// while the writer writes behind it (an event; a coil's start or end), and how many events a
// second the writer keeps up with when a synchronous coil record comes every N events, or with
// events alone, N at a time, and what the queue holds, in the process's resident memory, while
// the disk is full.
// The journal lives in $TMPDIR (or /tmp); put that on the disk the station would use.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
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

double ResidentMiB() {
  long pages = 0;
  long resident = 0;
  if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// The disk full (the file may not grow) while 100,000 samples are posted, an event every
// 1,000: what each post costs once the queue sheds, how far the process's resident memory grew,
// what the queue's own accounting held at most, and how long the writer takes to catch up once
// the disk has room. `range(0)` is the queue's cap of entries (its bytes as the station's); a
// cap far beyond the samples shows what an unbounded queue would hold. Run once each.
void BM_DiskFullSamples(benchmark::State& state) {
  for (auto _ : state) {
    ScratchFolder folder;
    std::atomic<bool> full{false};
    WriterOptions options = OptionsIn(folder);
    options.retryEvery = std::chrono::milliseconds(100);
    options.queueCap.entries = static_cast<std::size_t>(state.range(0));
    if (options.queueCap.entries > QueueCap{}.entries) options.queueCap.bytes = SIZE_MAX;
    options.beforeWrite = [&full](sqlite3* db) {
      sqlite3_exec(db, full ? "PRAGMA max_page_count=1" : "PRAGMA max_page_count=1073741823",
                   nullptr, nullptr, nullptr);
    };
    JournalWriter writer(options);
    writer.Post(Coil(Krm()));
    writer.Flush();
    full = true;
    const double residentBefore = ResidentMiB();
    std::vector<double> micros;
    constexpr int SAMPLES = 100'000;
    for (int i = 0; i < SAMPLES; ++i) {
      Sample sample{Clock::now(), static_cast<float>(i), 1.0f, 2.0f, 3.0f, 4.0f, i};
      const auto start = Steady::now();
      writer.Post(std::move(sample));
      micros.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
      if (i % 1000 == 0) writer.Post(Event{Clock::now(), EventKind::Message, "check", i});
    }
    writer.Flush();
    const QueueUse held = writer.Queue();
    state.counters["resident_growth_MiB"] = ResidentMiB() - residentBefore;
    state.counters["queue_peak_entries"] = static_cast<double>(held.peakEntries);
    state.counters["queue_peak_MiB"] = static_cast<double>(held.peakBytes) / (1024.0 * 1024.0);
    full = false;
    const auto freed = Steady::now();
    // A flush is answered by an attempt; the writer retries by itself once the disk has room.
    while (writer.Queue().entries > 0) writer.Flush();
    state.counters["catch_up_s"] = std::chrono::duration<double>(Steady::now() - freed).count();
    ReportSpread(state, micros);
  }
}
BENCHMARK(BM_DiskFullSamples)
    ->Arg(QueueCap{}.entries)
    ->Arg(10'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
}  // namespace windrel::journal

BENCHMARK_MAIN();
