/*
 * Writes the half-hour journal the Trends tests read. It builds and encodes two recipes' rows,
 * then hands idle samples and the two wound coils, in time order, to a JournalWriter whose clock
 * is pinned to `end`. Whatever the writer tells is kept and turns Write's result into a failure.
 * SamplesIn counts the poll instants inside a window, so a test can compare a trace's total with
 * it.
 */
#include "TrendShift.h"

#include <algorithm>

#include "JournalWriter.h"
#include "RecipeFile.h"

namespace windrel::testing {

namespace {

using namespace std::chrono_literals;

// Row i gets 100·(i+1) as its first value and firstSpeed + 150·i as its third, so Rows(4, 300)
// gives speeds 300, 450, 600 and 750.
std::vector<RecipeRow> Rows(int count, float firstSpeed) {
  std::vector<RecipeRow> rows;
  for (int i = 0; i < count; ++i) {
    const auto row = static_cast<float>(i);
    rows.push_back({100.0f * (row + 1.0f), 0.0125f, firstSpeed + 150.0f * row, 80.0f, 1.25f * row});
  }
  return rows;
}

Status Krm(const std::vector<RecipeRow>& rows, std::vector<std::byte>& krm) {
  const std::int32_t tensions[] = {40};
  return EncodeRecipe(12, 1.5f, 0, tensions, rows, krm);
}

}  // namespace

Status TrendShift::Write(const std::string& path) {
  first.recipe = "Solenoid";
  first.rows = Rows(4, 300.0f);
  second.recipe = "Choke";
  second.rows = Rows(3, 500.0f);
  std::vector<std::byte> firstKrm;
  std::vector<std::byte> secondKrm;
  if (Status made = Krm(first.rows, firstKrm); !made) return made;
  if (Status made = Krm(second.rows, secondKrm); !made) return made;
  end = start + 30min;

  journal::WriterOptions options;
  options.path = path;
  options.now = [this] { return end; };
  std::string told;
  options.tell = [&told](const std::string& text) { told = text; };
  {
    journal::JournalWriter writer(options);
    rig::PostIdleSamples(writer, start, start + 10min);
    first.posted = rig::PostWoundCoil(writer, first.recipe, firstKrm, 4, start + 10min, 4min);
    rig::PostIdleSamples(writer, start + 14min, start + 16min);
    second.posted = rig::PostWoundCoil(writer, second.recipe, secondKrm, 3, start + 16min, 2min);
    rig::PostIdleSamples(writer, start + 18min, end);
    writer.Flush();
  }
  return told.empty() ? Status::Ok() : Status::Failure(told);
}

// Counts the instants start + k·POLL_EVERY in [from, to) by rounding both offsets up. With 500 ms
// polls, from = start+250 ms and to = start+1250 ms give 3 − 1 = 2 samples.
std::int64_t TrendShift::SamplesIn(journal::Time from, journal::Time to) const {
  from = std::max(from, start);
  to = std::min(to, end);
  if (to <= from) return 0;
  const auto poll = rig::POLL_EVERY.count();
  const auto firstPoll =
      (std::chrono::duration_cast<std::chrono::milliseconds>(from - start).count() + poll - 1) /
      poll;
  const auto endPoll =
      (std::chrono::duration_cast<std::chrono::milliseconds>(to - start).count() + poll - 1) / poll;
  return endPoll - firstPoll;
}

}  // namespace windrel::testing
