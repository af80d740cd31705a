/*
 * Writes a filtered list of coils or events as a new CSV file in a chosen folder. Export checks
 * the folder, picks a free file name and fills the file through ReplaceFileFrom, whose append
 * callback takes the bytes. WriteCsv reads the reader a page of 1000 records at a time, passing
 * the last key of each page as `below` for the next one. AppendBuffer gathers the text into 64 KB
 * blocks before each append. The progress callback gets the running count after each page and can
 * stop the export; ExportCoils and ExportEvents bind a reader and its filter to the read.
 */
#include "ProductionExport.h"

#include <array>
#include <ctime>
#include <filesystem>
#include <ostream>
#include <span>
#include <streambuf>
#include <system_error>
#include <vector>

#include "FileReplace.h"
#include "JournalFormat.h"

namespace windrel {

namespace {

// Records read from the journal at a time while the file is written.
constexpr int EXPORT_PAGE = 1000;
// Text handed to the file at a time: a year of events is some hundred megabytes.
constexpr std::size_t WRITE_BUFFER = 64 * 1024;

// The key that the next page is read below: a coil's number, an event's id.
std::int64_t KeyOf(const journal::CoilRecord& coil) {
  return coil.number;
}
std::int64_t KeyOf(const journal::EventRecord& event) {
  return event.id;
}
std::vector<std::string> ValuesOf(const journal::CoilRecord& coil) {
  return journal::CoilValues(coil);
}
std::vector<std::string> ValuesOf(const journal::EventRecord& event) {
  return journal::EventValues(event);
}

// The record writer's text, handed on to the file a buffer at a time.
class AppendBuffer : public std::streambuf {
 public:
  // The put area is the whole buffer; the stream fills it and calls overflow when it is full.
  explicit AppendBuffer(const AppendBytes& append) : append_(append) {
    setp(buffer_.data(), buffer_.data() + buffer_.size());
  }

 protected:
  int_type overflow(int_type next) override {
    // A failed append returns eof, which sets the stream's badbit; WriteCsv sees that as !out.
    if (!HandOn()) return traits_type::eof();
    if (!traits_type::eq_int_type(next, traits_type::eof())) {
      *pptr() = traits_type::to_char_type(next);
      pbump(1);
    }
    // The character that overflowed is kept at the start of the emptied buffer.
    return traits_type::not_eof(next);
  }
  // Called on flush, so the last part-filled block is handed on too.
  int sync() override { return HandOn() ? 0 : -1; }

 private:
  bool HandOn() {
    const auto size = static_cast<std::size_t>(pptr() - pbase());
    // An empty buffer makes no append call.
    if (size > 0 && !append_(std::as_bytes(std::span(pbase(), size)))) return false;
    setp(buffer_.data(), buffer_.data() + buffer_.size());
    return true;
  }

  // Held by reference; the callback must outlive the buffer, as it does inside ReplaceFileFrom's
  // lambda.
  const AppendBytes& append_;
  std::array<char, WRITE_BUFFER> buffer_{};
};

// `read(below, limit, out)` is the reader's Coils or Events with the filter bound. A failed
// write stops it; the file's own reason is told for it.
template <typename Record, typename Read>
Status WriteCsv(Read read, const std::vector<std::string>& columns, std::ostream& out,
                const ExportProgress& progress, std::int64_t& records) {
  journal::RecordWriter writer(out, journal::TextForm::Csv, columns);
  // Counts the records written so far; progress gets it after each page.
  records = 0;
  std::vector<Record> page;
  std::int64_t below = 0;
  do {
    if (Status status = read(below, EXPORT_PAGE, page); !status) return status;
    for (const Record& record : page) writer.Write(ValuesOf(record));
    if (!out) return Status::Failure("the file could not be written");
    records += static_cast<std::int64_t>(page.size());
    // A false from progress ends the export with a failure.
    if (progress && !progress(records)) return Status::Failure("the export was cancelled");
    if (!page.empty()) below = KeyOf(page.back());
  } while (static_cast<int>(page.size()) == EXPORT_PAGE);
  out.flush();
  return Status::Ok();
}

// The folder's file for `list` at `now`, with a number added when that name is taken.
std::string FreePath(const std::string& folder, ProductionList list, journal::Time now) {
  // When the name is taken, "-2", "-3" and so on are added before ".csv" until one is free. A
  // failed existence check counts as free.
  const std::filesystem::path base = std::filesystem::path(folder) / ExportFileName(list, now);
  std::filesystem::path path = base;
  std::error_code ignored;
  for (int copy = 2; std::filesystem::exists(path, ignored); ++copy) {
    path = base;
    path.replace_filename(base.stem().string() + "-" + std::to_string(copy) + ".csv");
  }
  return path.string();
}

template <typename Record, typename Read>
Status Export(Read read, const std::vector<std::string>& columns, ProductionList list,
              const std::string& folder, journal::Time now, const ExportProgress& progress,
              ExportResult& result) {
  // Reset first, so a failure leaves zero records in the result.
  result = {};
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return Status::Failure("there is no folder " + folder);
  }
  result.path = FreePath(folder, list, now);
  std::int64_t records = 0;
  // The whole CSV is written inside this callback; its status is what Export returns.
  const Status written = ReplaceFileFrom(result.path, [&](const AppendBytes& append) {
    AppendBuffer buffer(append);
    std::ostream out(&buffer);
    return WriteCsv<Record>(read, columns, out, progress, records);
  });
  // Records are reported only for a file that was written.
  if (written) result.records = records;
  return written;
}

}  // namespace

// Named by local time to the second, as "production-coils-" or "production-events-" followed by
// YYYYMMDD-HHMMSS and ".csv".
std::string ExportFileName(ProductionList list, journal::Time now) {
  const std::time_t seconds = journal::Clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("production-") + (list == ProductionList::Coils ? "coils-" : "events-") +
         stamp + ".csv";
}

Status ExportCoils(const journal::JournalReader& reader, const journal::CoilFilter& filter,
                   const std::string& folder, journal::Time now, ExportResult& result,
                   const ExportProgress& progress) {
  // Binds the reader and filter, so WriteCsv only passes the key, the limit and the page vector.
  const auto read = [&](std::int64_t below, int limit, std::vector<journal::CoilRecord>& out) {
    return reader.Coils(filter, below, limit, out);
  };
  return Export<journal::CoilRecord>(read, journal::CoilColumns(), ProductionList::Coils, folder,
                                     now, progress, result);
}

Status ExportEvents(const journal::JournalReader& reader, const journal::EventFilter& filter,
                    const std::string& folder, journal::Time now, ExportResult& result,
                    const ExportProgress& progress) {
  // The same binding for events, with their own filter.
  const auto read = [&](std::int64_t below, int limit, std::vector<journal::EventRecord>& out) {
    return reader.Events(filter, below, limit, out);
  };
  return Export<journal::EventRecord>(read, journal::EventColumns(), ProductionList::Events, folder,
                                      now, progress, result);
}

}  // namespace windrel
