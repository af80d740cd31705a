// The trends' reads: a coil's whole 8-hour trace (57,600 samples, two a second) into 1,000
// buckets, as the Trends view loads a past coil, and the last 8 hours of a journal that holds
// two shifts, as the live view reads its longest range. The journal lives in $TMPDIR (or
// /tmp); put that on the disk the station would use.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "JournalReader.h"
#include "JournalWriter.h"
#include "ScratchFolder.h"

namespace windrel::journal {
namespace {

using windrel::bench::ScratchFolder;

constexpr int SHIFT_SAMPLES = 8 * 3600 * 2;
constexpr auto POLL = std::chrono::milliseconds(500);
constexpr int BUCKETS = 1000;

// A shift's coil as the writer stores it: its RUN COIL, a sample every poll with a failed read
// now and then, and its end. Returns the time after it.
Time WindShift(JournalWriter& writer, Time start) {
  CoilStarted coil;
  coil.time = start;
  coil.recipe = "Solenoid";
  coil.rows = 1000;
  writer.Post(coil);
  Time time = start;
  for (int i = 0; i < SHIFT_SAMPLES; ++i, time += POLL) {
    Sample sample{time};
    if (i % 997 != 0) {
      sample.spindleSpeed = 1200.0f + static_cast<float>(i % 50);
      sample.spindlePosition = static_cast<float>(i) * 0.4f;
      sample.layer = static_cast<float>(i / 2000);
      sample.traversePosition = static_cast<float>(i % 400) * 0.01f;
      sample.traverseSpeed = 35.0f;
      sample.currentRow = i / 60;
    }
    writer.Post(sample);
  }
  writer.Post(CoilEnded{time, Outcome::Completed});
  return time + std::chrono::minutes(5);
}

struct TwoShifts {
  ScratchFolder folder;
  std::string path = folder.File("journal.db");
  Time secondStart;
  Time end;

  TwoShifts() {
    WriterOptions options;
    options.path = path;
    // The samples are days old to the writer's clock otherwise.
    const Time start = Clock::now() - std::chrono::hours(17);
    JournalWriter writer(options);
    secondStart = WindShift(writer, start);
    end = WindShift(writer, secondStart);
    writer.Flush();
  }
};

void Open(benchmark::State& state, JournalReader& reader, const std::string& path) {
  if (Status opened = reader.Open(path); !opened) state.SkipWithError(opened.Reason().c_str());
}

void BM_CoilTrace(benchmark::State& state) {
  TwoShifts journal;
  JournalReader reader;
  Open(state, reader, journal.path);
  SampleTrace trace;
  for (auto _ : state) {
    if (Status read = reader.CoilSamples(2, BUCKETS, trace); !read) {
      state.SkipWithError(read.Reason().c_str());
      break;
    }
    benchmark::DoNotOptimize(trace.filled.data());
  }
  state.counters["buckets"] = static_cast<double>(trace.filled.size());
}
BENCHMARK(BM_CoilTrace)->Unit(benchmark::kMillisecond);

void BM_LastEightHours(benchmark::State& state) {
  TwoShifts journal;
  JournalReader reader;
  Open(state, reader, journal.path);
  SampleTrace trace;
  for (auto _ : state) {
    if (Status read =
            reader.Samples(journal.end - std::chrono::hours(8), journal.end, BUCKETS, trace);
        !read) {
      state.SkipWithError(read.Reason().c_str());
      break;
    }
    benchmark::DoNotOptimize(trace.filled.data());
  }
  state.counters["buckets"] = static_cast<double>(trace.filled.size());
}
BENCHMARK(BM_LastEightHours)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace windrel::journal

BENCHMARK_MAIN();
