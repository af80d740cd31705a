// The keys of the station's registry.
#pragma once

namespace windrel {

inline constexpr const char* SETTINGS_KEY = "SOFTWARE\\Korvane Mfg\\Settings";
inline constexpr const char* COUNTERS_KEY = "SOFTWARE\\Korvane Mfg\\Data";
// Apart from the settings, so that setting a password never makes a station look set up.
inline constexpr const char* PASSWORDS_KEY = "SOFTWARE\\Korvane Mfg\\Passwords";

}  // namespace windrel
