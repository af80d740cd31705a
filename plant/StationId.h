// The station's id, the level `S` of every topic it sends on (windrel/S/...): the PlantStationId
// setting, or the host name when that is empty.
#pragma once

#include <string>
#include <string_view>

#include "Status.h"

namespace windrel::plant {

// The most bytes an id may have: one topic level that stays readable on a plant's overview.
inline constexpr std::size_t STATION_ID_MAX_SIZE = 64;

// An id is one topic level a subscriber can name: not empty, at most 64 bytes of UTF-8, without
// '/' (which would split the level), '+' or '#' (wildcards a subscription would take for its
// own) and control characters. The reason quotes the offending character, not the whole id.
Status CheckStationId(std::string_view id);

// The id the station uses: `setting` when it is not empty, else the machine's host name; either
// must pass CheckStationId.
Status ResolveStationId(std::string_view setting, std::string& id);

}  // namespace windrel::plant
