#include "ProductionExport.h"

#include <ctime>
#include <filesystem>
#include <span>
#include <sstream>
#include <system_error>
#include <vector>

#include "FileReplace.h"
#include "JournalFormat.h"

namespace windrel {

namespace {

// Records read from the journal at a time while the file's text is made.
constexpr int EXPORT_PAGE = 1000;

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

// `read(below, limit, out)` is the reader's Coils or Events with the filter bound.
template <typename Record, typename Read>
Status WriteCsv(Read read, const std::vector<std::string>& columns, std::ostream& out,
                std::int64_t& records) {
  journal::RecordWriter writer(out, journal::TextForm::Csv, columns);
  records = 0;
  std::vector<Record> page;
  std::int64_t below = 0;
  do {
    if (Status status = read(below, EXPORT_PAGE, page); !status) return status;
    for (const Record& record : page) writer.Write(ValuesOf(record));
    records += static_cast<std::int64_t>(page.size());
    if (!page.empty()) below = KeyOf(page.back());
  } while (static_cast<int>(page.size()) == EXPORT_PAGE);
  return Status::Ok();
}

// The folder's file for `list` at `now`, with a number added when that name is taken.
std::string FreePath(const std::string& folder, ProductionList list, journal::Time now) {
  const std::filesystem::path base = std::filesystem::path(folder) / ExportFileName(list, now);
  std::filesystem::path path = base;
  std::error_code ignored;
  for (int copy = 2; std::filesystem::exists(path, ignored); ++copy) {
    path = base;
    path.replace_filename(base.stem().string() + "-" + std::to_string(copy) + ".csv");
  }
  return path.string();
}

Status WriteFile(const std::string& folder, ProductionList list, journal::Time now,
                 const std::string& text, ExportResult& result) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) {
    return Status::Failure("there is no folder " + folder);
  }
  result.path = FreePath(folder, list, now);
  return ReplaceFileSafely(result.path, std::as_bytes(std::span(text.data(), text.size())));
}

}  // namespace

std::string ExportFileName(ProductionList list, journal::Time now) {
  const std::time_t seconds = journal::Clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  return std::string("production-") + (list == ProductionList::Coils ? "coils-" : "events-") +
         stamp + ".csv";
}

std::string ExportStartFolder(const std::string& mediaFolder, const std::string& homeFolder) {
  std::error_code error;
  return std::filesystem::is_directory(mediaFolder, error) ? mediaFolder : homeFolder;
}

Status ExportCoils(const journal::JournalReader& reader, const journal::CoilFilter& filter,
                   const std::string& folder, journal::Time now, ExportResult& result) {
  result = {};
  std::ostringstream text;
  const auto read = [&](std::int64_t below, int limit, std::vector<journal::CoilRecord>& out) {
    return reader.Coils(filter, below, limit, out);
  };
  std::int64_t records = 0;
  if (Status written = WriteCsv<journal::CoilRecord>(read, journal::CoilColumns(), text, records);
      !written) {
    return written;
  }
  result.records = records;
  return WriteFile(folder, ProductionList::Coils, now, text.str(), result);
}

Status ExportEvents(const journal::JournalReader& reader, const journal::EventFilter& filter,
                    const std::string& folder, journal::Time now, ExportResult& result) {
  result = {};
  std::ostringstream text;
  const auto read = [&](std::int64_t below, int limit, std::vector<journal::EventRecord>& out) {
    return reader.Events(filter, below, limit, out);
  };
  std::int64_t records = 0;
  if (Status written = WriteCsv<journal::EventRecord>(read, journal::EventColumns(), text, records);
      !written) {
    return written;
  }
  result.records = records;
  return WriteFile(folder, ProductionList::Events, now, text.str(), result);
}

}  // namespace windrel
