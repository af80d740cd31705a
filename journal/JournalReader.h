// Reading the journal: the coils and events a filter selects, newest first, a page at a time,
// for the Production view and windrelctl, and the trends. A reader has a read-only connection
// of its own and never waits for the writer. It is used by one thread at a time, so its
// connection takes no lock of its own for each value read (a trend reads hundreds of thousands).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "JournalEntry.h"
#include "JournalSamples.h"
#include "Status.h"

struct sqlite3;

namespace windrel::journal {

class QueryConditions;

struct CoilFilter {
  std::optional<Time> since;  // started at or after
  std::optional<Time> until;  // started before
  std::string recipe;         // exact name; empty: any
  std::optional<Outcome> outcome;
};

struct EventFilter {
  std::optional<Time> since;
  std::optional<Time> until;
  std::optional<EventKind> kind;
  std::optional<std::int64_t> coil;
};

struct CoilMarkRecord {
  Time time;
  CoilMarkKind kind;
};

struct CoilRecord {
  // The identity of the journal file it was read from; with `number` it names the coil for
  // good. Empty in a journal no station has opened since journals got one.
  std::string journal;
  std::int64_t number = 0;  // never reused within a journal
  std::string recipe;
  std::string recipeSha256;  // lower-case hex of the .krm bytes
  Outcome outcome = Outcome::Running;
  Time started;               // RUN COIL
  std::optional<Time> ended;  // none while running
  std::int32_t numCoils = 0;
  std::int32_t direction = 0;
  std::int32_t layers = 0;
  float home = 0.0f;
  std::vector<std::int32_t> tensions;
  std::int32_t rows = 0;
  std::int32_t rowsStreamed = 0;
  std::int32_t rowsSentAgain = 0;
  std::int32_t rowsStale = 0;
  std::int32_t linkFaults = 0;
  std::vector<std::int64_t> driveErrors;  // codes in the order met
  std::vector<CoilMarkRecord> marks;      // Cycle Start, stops and resumes, in order
};

struct EventRecord {
  std::string journal;  // as a coil's
  std::int64_t id = 0;
  Time time;      // the first of a burst
  Time lastTime;  // the last of a burst (== time for a single event)
  std::int64_t count = 1;
  EventKind kind = EventKind::Station;
  std::optional<std::int64_t> coil;
  std::string text;
  std::int64_t code = 0;
};

class JournalReader {
 public:
  JournalReader() = default;
  ~JournalReader();
  JournalReader(const JournalReader&) = delete;
  JournalReader& operator=(const JournalReader&) = delete;

  // A missing file is an error here: reading never makes a journal.
  Status Open(const std::string& path);
  // The file's identity, read when it was opened; empty when it has none yet.
  const std::string& Journal() const { return journal_; }

  // Up to `limit` coils the filter selects with a number below `below` (0: from the newest).
  Status Coils(const CoilFilter& filter, std::int64_t below, int limit,
               std::vector<CoilRecord>& out) const;
  Status CountCoils(const CoilFilter& filter, std::int64_t& count) const;
  // Up to `limit` events with an id below `below` (0: from the newest).
  Status Events(const EventFilter& filter, std::int64_t below, int limit,
                std::vector<EventRecord>& out) const;
  Status CountEvents(const EventFilter& filter, std::int64_t& count) const;
  // Fails with a reason naming the number when there is no such coil.
  Status Coil(std::int64_t number, CoilRecord& out) const;
  // The numbers of the coils either side of `number`: the newest one below it and the oldest
  // one above it, 0 where there is none. `number` itself need not be on record.
  Status NeighbourCoils(std::int64_t number, std::int64_t& earlier, std::int64_t& later) const;
  // The exact .krm bytes coil `number` was wound from.
  Status Recipe(std::int64_t number, std::vector<std::byte>& krm) const;
  // The recipe names of the journal's coils, sorted, for a filter's choices.
  Status RecipeNames(std::vector<std::string>& out) const;

  // What the plant link's broker acknowledged of `stream` (COIL_STREAM, EVENT_STREAM): 0 and 0
  // when nothing yet, also in a journal of a version before the plant link.
  Status ForwardedMark(const std::string& stream, std::int64_t& upto, std::int64_t& count) const;
  // How far the journal's writer made `stream` durable (see Forwarded for what a mark covers):
  // 0 and 0 when nothing yet, also in a journal of a version before the mark.
  Status DurableMark(const std::string& stream, std::int64_t& upto, std::int64_t& count) const;
  // Up to `limit` ended coils with a number above `number` and up to `through`, oldest first,
  // with their cycle steps; the list stops before the first coil still running, whose record is
  // not final.
  Status CoilsAfter(std::int64_t number, std::int64_t through, int limit,
                    std::vector<CoilRecord>& out) const;
  // Event `id` again when its burst grew beyond `count` repeats, then up to `limit` events with
  // an id above `id`, oldest first; none beyond event `throughId` with `throughCount` repeats
  // (the same event with a burst grown further is left out until the bound reaches it).
  Status EventsAfter(std::int64_t id, std::int64_t count, std::int64_t throughId,
                     std::int64_t throughCount, int limit, std::vector<EventRecord>& out) const;

  // The samples taken from `from` up to `to`, cut into `buckets` buckets.
  Status Samples(Time from, Time to, int buckets, SampleTrace& out) const;
  // Coil `number`'s samples from its RUN COIL to its end (to its last sample while it runs),
  // cut into `buckets` buckets. Fails with a reason naming the number when there is no such
  // coil.
  Status CoilSamples(std::int64_t number, int buckets, SampleTrace& out) const;

 private:
  Status Failed(const char* doing) const;
  Status ReadIdentity();
  // A plant link mark of `table` (forwarded, durable): 0 and 0 when the table or row is not there.
  Status StreamMark(const char* table, const std::string& stream, std::int64_t& upto,
                    std::int64_t& count) const;
  Status ReadMarks(CoilRecord& coil) const;
  Status ReadPageMarks(std::vector<CoilRecord>& page) const;
  Status Count(const char* select, const QueryConditions& where, std::int64_t& count) const;
  bool HasSamples() const;
  Status ReadBuckets(std::optional<std::int64_t> coil, SampleTrace& out) const;

  sqlite3* db_ = nullptr;
  std::string path_;
  std::string journal_;
};

}  // namespace windrel::journal
