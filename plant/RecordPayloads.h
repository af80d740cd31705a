// The messages of the plant link's coil and event topics: one JSON object per coil record and
// per event of the journal. The member names are a contract with the plant's consumers, who
// drop a repeat by (station, journal, number) for a coil and (station, journal, id) for an
// event, keeping the latest count of a burst: a journal started afresh numbers from 1 again.
// Times are ISO 8601 in UTC with milliseconds, so that stations in any time zone compare.
#pragma once

#include <string>
#include <string_view>

#include "JournalReader.h"

namespace windrel::plant {

// {"station", "journal", "number", "recipe", "recipe_sha256", "outcome", "started", "ended",
// "num_coils",
//  "direction", "layers", "home", "tensions": [..], "rows", "rows_streamed", "rows_sent_again",
//  "rows_stale", "link_faults", "drive_errors": [..], "marks": [{"time", "kind"}, ..]}
std::string CoilPayload(std::string_view station, const journal::CoilRecord& coil);

// {"station", "journal", "id", "time", "last_time", "count", "kind", "coil" (a number or null),
// "text",
//  "code"}
std::string EventPayload(std::string_view station, const journal::EventRecord& event);

}  // namespace windrel::plant
