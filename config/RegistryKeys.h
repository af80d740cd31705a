// The keys of the station's registry.
#pragma once

namespace windrel {

inline constexpr const char* SETTINGS_KEY = "SOFTWARE\\Korvane Mfg\\Settings";
inline constexpr const char* COUNTERS_KEY = "SOFTWARE\\Korvane Mfg\\Data";

}  // namespace windrel
