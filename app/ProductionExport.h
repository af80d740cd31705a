// The Production view's export: the filtered list of coils or events as a CSV file in a folder
// the operator chose (a USB stick, usually), named after the list and the moment, and written
// whole or not at all, a buffer at a time, so that a year of events never sits in memory as text.
// Plain C++: the dialog only asks for the folder and tells the result.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "JournalReader.h"
#include "Status.h"

namespace windrel {

enum class ProductionList { Coils, Events };

// "production-coils-20261213-140307.csv" at `now` in local time.
std::string ExportFileName(ProductionList list, journal::Time now);

struct ExportResult {
  std::string path;
  std::int64_t records = 0;
};

// Told after each page of records is in the file, with the number written so far; false stops
// the export, which then leaves no file.
using ExportProgress = std::function<bool(std::int64_t written)>;

// Every record the filter selects, newest first, under a header line; times in ISO 8601 with
// the local offset. A file of that name already there is kept: the new one gets "-2", "-3" ...
Status ExportCoils(const journal::JournalReader& reader, const journal::CoilFilter& filter,
                   const std::string& folder, journal::Time now, ExportResult& result,
                   const ExportProgress& progress = {});
Status ExportEvents(const journal::JournalReader& reader, const journal::EventFilter& filter,
                    const std::string& folder, journal::Time now, ExportResult& result,
                    const ExportProgress& progress = {});

}  // namespace windrel
