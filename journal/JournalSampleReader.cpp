// The reader's trends: one pass over the samples of the range in time order, each folded into
// its bucket as it is read, so that what the reader keeps is a bucket's least and greatest
// values, however many samples it holds.
#include <sqlite3.h>

#include <algorithm>
#include <string>

#include "JournalReader.h"
#include "JournalTime.h"
#include "SqliteStatement.h"

namespace windrel::journal {

using detail::SqliteStatement;

namespace {

constexpr std::array<const char*, SAMPLE_SERIES_COUNT> SAMPLE_COLUMNS{
    "spindle_speed",     "spindle_position", "layer",
    "traverse_position", "traverse_speed",   "current_row",
};

// ?1 the range's start, ?2 its end, ?3 the number of buckets, ?4 the coil when one is asked
// for. The bucket is computed in whole numbers, so that the last millisecond of the range still
// falls into the last bucket. The rows come in the order of the index on time, in which the
// buckets follow one another, so each bucket is gathered as its rows pass: a GROUP BY would
// sort every sample first, which costs three times the reading.
std::string BucketSql(bool forCoil) {
  std::string sql = "SELECT (time - ?1) * ?3 / (?2 - ?1), time";
  for (const char* column : SAMPLE_COLUMNS) sql += std::string(", ") + column;
  sql += " FROM samples WHERE ";
  if (forCoil) sql += "coil = ?4 AND ";
  sql += "time >= ?1 AND time < ?2 ORDER BY time";
  return sql;
}

// Adds the sample in `row` to the last bucket of `filled`, or to a new one when it starts one.
void Gather(const SqliteStatement& row, std::vector<SampleBucket>& filled) {
  const int index = static_cast<int>(row.Int(0));
  const Time time = FromStoredTime(row.Int(1));
  if (filled.empty() || filled.back().index != index) {
    SampleBucket bucket;
    bucket.index = index;
    bucket.first = time;
    filled.push_back(bucket);
  }
  SampleBucket& bucket = filled.back();
  bucket.last = time;
  ++bucket.samples;
  for (std::size_t series = 0; series < SAMPLE_SERIES_COUNT; ++series) {
    const int column = 2 + static_cast<int>(series);
    if (row.IsNull(column)) continue;
    const double value = row.Double(column);
    auto& range = bucket.values[series];
    if (!range) {
      range = SampleRange{value, value};
    } else {
      range->least = std::min(range->least, value);
      range->greatest = std::max(range->greatest, value);
    }
  }
}

// A read transaction for the reads that make one trace, so that they see one state of the file.
class ReadTogether {
 public:
  explicit ReadTogether(sqlite3* db) : db_(db) {
    sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr);
  }
  ~ReadTogether() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
  ReadTogether(const ReadTogether&) = delete;
  ReadTogether& operator=(const ReadTogether&) = delete;

 private:
  sqlite3* db_;
};

}  // namespace

const char* SampleColumn(SampleSeries series) {
  return SAMPLE_COLUMNS[static_cast<std::size_t>(series)];
}

Status JournalReader::Samples(Time from, Time to, int buckets, SampleTrace& out) const {
  out = SampleTrace{from, to, buckets, {}};
  if (!db_) return Failed("reading samples");
  if (buckets < 1) return Status::Failure("a trend needs at least one bucket to read into");
  if (ToStoredTime(to) <= ToStoredTime(from)) {
    return Status::Failure("the trend's range ends before it starts");
  }
  ReadTogether together(db_);
  return ReadBuckets(std::nullopt, out);
}

Status JournalReader::CoilSamples(std::int64_t number, int buckets, SampleTrace& out) const {
  out = SampleTrace{};
  out.buckets = buckets;
  if (!db_) return Failed("reading a coil's samples");
  if (buckets < 1) return Status::Failure("a trend needs at least one bucket to read into");
  ReadTogether together(db_);

  SqliteStatement coil(db_, "SELECT started, ended FROM coils WHERE number = ?1");
  if (!coil.Prepared()) return Failed("reading a coil's samples");
  coil.Bind(1, number);
  const int found = coil.Step();
  if (found == SQLITE_DONE) {
    return Status::Failure("the production journal " + path_ + " has no coil " +
                           std::to_string(number));
  }
  if (found != SQLITE_ROW) return Failed("reading a coil's samples");
  std::int64_t from = coil.Int(0);
  std::int64_t to = coil.IsNull(1) ? from : coil.Int(1);

  // A running coil ends at its last sample; a clock set back while it ran may have put samples
  // before its start, and those are part of its trace too.
  if (HasSamples()) {
    SqliteStatement span(db_, "SELECT min(time), max(time) FROM samples WHERE coil = ?1");
    if (!span.Prepared()) return Failed("reading a coil's samples");
    span.Bind(1, number);
    if (span.Step() != SQLITE_ROW) return Failed("reading a coil's samples");
    if (!span.IsNull(0)) {
      from = std::min(from, span.Int(0));
      to = std::max(to, span.Int(1));
    }
  }
  out.from = FromStoredTime(from);
  // The range holds its last millisecond.
  out.to = FromStoredTime(to + 1);
  return ReadBuckets(number, out);
}

bool JournalReader::HasSamples() const {
  SqliteStatement table(db_, "SELECT count(*) FROM sqlite_master WHERE name = 'samples'");
  return table.Prepared() && table.Step() == SQLITE_ROW && table.Int(0) == 1;
}

Status JournalReader::ReadBuckets(std::optional<std::int64_t> coil, SampleTrace& out) const {
  out.filled.clear();
  // A journal no station of this version has opened yet has no samples to show.
  if (!HasSamples()) return Status::Ok();
  SqliteStatement query(db_, BucketSql(coil.has_value()).c_str());
  if (!query.Prepared()) return Failed("reading samples");
  query.Bind(1, ToStoredTime(out.from));
  query.Bind(2, ToStoredTime(out.to));
  query.Bind(3, static_cast<std::int64_t>(out.buckets));
  if (coil) query.Bind(4, *coil);
  int step = SQLITE_ROW;
  while ((step = query.Step()) == SQLITE_ROW) Gather(query, out.filled);
  return step == SQLITE_DONE ? Status::Ok() : Failed("reading samples");
}

}  // namespace windrel::journal
