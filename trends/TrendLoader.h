// Reading traces from the journal off the window's thread: a coil's 8-hour trace takes tens of
// milliseconds, longer than a frame, and the live view reads again every second. The loader has
// a thread and a reader of its own; a request that arrives while one is waiting replaces it (a
// chart wants only the span last asked for), and each answer goes to the callback on the
// loader's thread, which hands it to the window.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JournalReader.h"
#include "JournalSamples.h"
#include "TrendSpan.h"

namespace windrel::trends {

struct TrendRequest {
  std::uint64_t id = 0;  // the asker's own number, given back with the answer
  // A coil's whole trace (and its record and recipe rows) when set; else `span`.
  std::optional<std::int64_t> coil;
  // For a coil: its last one when `coil` is 0.
  TrendSpan span;  // for a coil, a part of its trace when `zoomed`
  bool zoomed = false;
  int buckets = 1000;
};

struct TrendAnswer {
  std::uint64_t id = 0;
  Status status;  // why nothing could be read (no journal yet, no such coil, ...)
  journal::SampleTrace trace;
  // For a coil: its record, and the .krm bytes it was wound from. For a span: the coil running
  // now, if one is, and its .krm bytes.
  std::optional<journal::CoilRecord> coil;
  std::vector<std::byte> krm;
  // Why `krm` is empty though the coil was read (its recipe is missing from the journal).
  Status recipeStatus;
  // For a coil: the numbers of the coils before and after it, 0 where there is none.
  std::int64_t earlierCoil = 0;
  std::int64_t laterCoil = 0;
};

class TrendLoader {
 public:
  using Answered = std::function<void(TrendAnswer)>;
  // For tests: called on the loader's thread with each request before it is read, so that a
  // test can hold a read under way.
  using BeforeRead = std::function<void(const TrendRequest&)>;

  // The journal need not exist yet: it is opened on the first request that finds it.
  TrendLoader(std::string journalPath, Answered answered, BeforeRead beforeRead = {});
  ~TrendLoader();  // waits for a read under way, drops one waiting
  TrendLoader(const TrendLoader&) = delete;
  TrendLoader& operator=(const TrendLoader&) = delete;

  void Request(TrendRequest request);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace windrel::trends
