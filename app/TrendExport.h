// The Trends view's export: the shown trace as CSV, or the chart as a picture, into a folder
// the operator chose, named after what it shows ("trend-coil-12.csv",
// "trend-live-20261213-163000.png"), written whole or not at all and never over an earlier
// file. Plain C++: the dialog makes the bytes, asks for the folder and tells the result.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "JournalEntry.h"
#include "Status.h"

namespace windrel {

// The file's name for a coil's trace (`coil` set) or the live view at `now` in local time;
// `extension` without its dot.
std::string TrendFileName(std::optional<std::int64_t> coil, journal::Time now,
                          const std::string& extension);

// Writes `bytes` as `name` in `folder`, or as "name-2.ext", "name-3.ext" ... when that name is
// taken; `path` is the file written. Fails with the reason when the folder is not there or
// cannot be written.
Status WriteTrendFile(const std::string& folder, const std::string& name,
                      std::span<const std::byte> bytes, std::string& path);

}  // namespace windrel
