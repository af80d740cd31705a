/*
 * Reconciles the stored coil counters with the production journal at start-up. BringCountersInStep
 * checks that the journal file exists. ReadJournalCoils checks whether the anchor's coil is still
 * in the journal and counts the completed coils after it. ReconcileCounters applies the difference
 * to both counters, and the history is then saved. The history's anchor is the state that links
 * these steps: it is read at the start and replaced on every reconciliation.
 */
#include "CounterReconcile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>
#include <vector>

#include "JournalReader.h"

namespace windrel {

namespace {

// A page shorter than this ends the counting loop.
constexpr int PAGE = 500;

std::int64_t Millis(journal::Time time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// A counter moved by `delta`, never below 0 nor past what it is stored as.
std::int32_t Moved(std::int32_t value, std::int64_t delta) {
  // The sum is done in 64 bits, so it cannot overflow. Example: a count of 3 moved by -5 becomes
  // 0.
  const std::int64_t moved =
      std::clamp<std::int64_t>(value + delta, 0, std::numeric_limits<std::int32_t>::max());
  return static_cast<std::int32_t>(moved);
}

std::string Coils(std::int64_t count) {
  return std::to_string(count) + (count == 1 ? " coil" : " coils");
}

}  // namespace

Status ReadJournalCoils(const std::string& path, const CountAnchor& anchor, JournalCoils& out) {
  // Reset first, so an early failure leaves anchorHeld false and the counts at zero.
  out = JournalCoils{};
  journal::JournalReader reader;
  if (Status opened = reader.Open(path); !opened) return opened;

  std::vector<journal::CoilRecord> coils;
  if (Status read = reader.Coils({}, 0, 1, coils); !read) return read;
  // An empty result leaves `newest` at coil 0.
  if (!coils.empty()) out.newest = {coils.front().number, Millis(coils.front().started), 0, {}};
  out.newest.journal = reader.Journal();

  // A mismatch decides only when both identities are known; otherwise the coil's start time
  // decides below.
  if (!anchor.journal.empty() && !out.newest.journal.empty() &&
      anchor.journal != out.newest.journal) {
    out.anchorHeld = false;  // another journal: its numbers are not this one's
  } else if (anchor.coil == 0) {
    out.anchorHeld = true;
  } else {
    journal::CoilRecord record;
    // A failed lookup leaves anchorHeld false, the same as a start-time mismatch.
    if (Status read = reader.Coil(anchor.coil, record); read) {
      // The start times tell a replaced journal that reuses coil numbers from the one compared
      // before.
      out.anchorHeld = Millis(record.started) == anchor.started;
    }
  }
  if (!out.anchorHeld) return Status::Ok();

  // Example: with anchor coil 10 and 1200 coils after it, the pages hold 500, 500 and 200 coils,
  // and the short third page ends the loop.
  for (std::int64_t after = anchor.coil;;) {
    // Every coil the file holds, durable or not: the counters follow what the journal says.
    if (Status read =
            reader.CoilsAfter(after, std::numeric_limits<std::int64_t>::max(), PAGE, coils);
        !read) {
      return read;
    }
    for (const journal::CoilRecord& coil : coils) {
      if (coil.outcome == journal::Outcome::Completed) ++out.completedAfter;
      // Taking the maximum moves `after` past the page even if its coils are out of order.
      after = std::max(after, coil.number);
    }
    // An exactly full page costs one more read, which may come back empty.
    if (coils.size() < static_cast<std::size_t>(PAGE)) break;
  }
  return Status::Ok();
}

std::string ReconcileCounters(History& history, const JournalCoils& journal) {
  std::string note;
  // When the anchor is not held, the counters are left alone and only the note explains why.
  if (history.Anchor && !journal.anchorHeld) {
    note =
        "The coil counters could not be compared with the production journal: it is not the "
        "journal they were compared with last, at its coil " +
        std::to_string(history.Anchor->coil) +
        " (that one was moved aside or removed). They stay as they are and are compared from "
        "this journal's coil " +
        std::to_string(journal.newest.coil) + " on.";
  } else if (history.Anchor) {
    // Example: the anchor counted 4 and the journal holds 6 completed coils after it, so delta is
    // 2 and both counters rise by 2.
    const std::int64_t delta = journal.completedAfter - history.Anchor->countedSince;
    if (delta != 0) {
      history.CoilCount = Moved(history.CoilCount, delta);
      history.TotalCoilCount = Moved(history.TotalCoilCount, delta);
      note = "The coil counters were brought in step with the production journal: it holds " +
             Coils(journal.completedAfter) + " completed after coil " +
             std::to_string(history.Anchor->coil) + ", the counters had counted " +
             Coils(history.Anchor->countedSince) + " (a power cut between the two saves). " +
             "Both counters were " + (delta > 0 ? "raised" : "lowered") + " by " +
             std::to_string(delta > 0 ? delta : -delta) + ".";
    }
  }
  // The anchor moves in every case, with countedSince reset to 0. Without a previous anchor, the
  // newest coil is simply adopted, with no note and no change to the counters.
  history.Anchor =
      CountAnchor{journal.newest.coil, journal.newest.started, 0, journal.newest.journal};
  return note;
}

CountersInStep BringCountersInStep(History& history, RegistryStore& store,
                                   const std::string& journalPath) {
  CountersInStep result;
  std::error_code error;
  // With the error_code overload, an error also gives false, so an unreadable path is handled as a
  // missing journal.
  if (!std::filesystem::exists(journalPath, error)) {
    // Every coil the journal will hold comes after this start; a station that had compared
    // before keeps its anchor, for the journal that may be back at the next start.
    if (history.Anchor) return result;
    // A default anchor is coil 0, so every coil the new journal records will be counted.
    history.Anchor = CountAnchor{};
  } else {
    JournalCoils coils;
    if (const Status read =
            ReadJournalCoils(journalPath, history.Anchor.value_or(CountAnchor{}), coils);
        !read) {
      result.trouble =
          "The coil counters were not compared with the production journal: " + read.Reason();
      // The history is left unchanged and not saved.
      return result;
    }
    result.note = ReconcileCounters(history, coils);
  }
  // The history is saved even when the note is empty, because the anchor has moved.
  if (const Status saved = SaveHistory(history, store); !saved) {
    result.trouble = "The coil counters could not be saved: " + saved.Reason();
  }
  return result;
}

}  // namespace windrel
