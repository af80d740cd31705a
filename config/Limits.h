// Limits that the settings, the associations and the recipe share, each written once.
#pragma once

#include <cstdint>

namespace windrel {

// Room in each of the recipe's two tables (tensions, one per coil, and rows); also the most
// coils an administrator may set and the most rows the grid may hold.
inline constexpr std::int32_t RECIPE_CAPACITY = 50000;

// The longest talk delay of the drive link, in milliseconds.
inline constexpr std::int32_t TALK_DELAY_MAX = 2000;

// How many days the production journal keeps coils and events: two years unless an
// administrator says otherwise, at most a hundred.
inline constexpr std::int32_t JOURNAL_DAYS_DEFAULT = 730;
inline constexpr std::int32_t JOURNAL_DAYS_MIN = 1;
inline constexpr std::int32_t JOURNAL_DAYS_MAX = 36500;

// How many days the journal keeps the samples of the live values behind the trends: a month
// (two a second fill up to about 14 MB a day), at most the coils' own maximum.
inline constexpr std::int32_t TREND_DAYS_DEFAULT = 30;
inline constexpr std::int32_t TREND_DAYS_MIN = 1;
inline constexpr std::int32_t TREND_DAYS_MAX = JOURNAL_DAYS_MAX;

// How often the plant link sends the live values, in milliseconds: once a second unless an
// administrator says otherwise; faster than the drive's poll (500 ms) only repeats values, and
// 100 ms keeps a mistyped figure from flooding the broker. At most once an hour.
inline constexpr std::int32_t PLANT_LIVE_INTERVAL_DEFAULT = 1000;
inline constexpr std::int32_t PLANT_LIVE_INTERVAL_MIN = 100;
inline constexpr std::int32_t PLANT_LIVE_INTERVAL_MAX = 3600000;
// Minutes without a touch before the operator logged in is logged out.
inline constexpr std::int32_t OPERATOR_IDLE_MINUTES_DEFAULT = 15;
inline constexpr std::int32_t OPERATOR_IDLE_MINUTES_MIN = 1;
inline constexpr std::int32_t OPERATOR_IDLE_MINUTES_MAX = 1440;

// How long, in seconds, what the plant link sends again after a reconnect may wait for the
// broker's acknowledgement before the session is made anew and the journal read again from its
// marks: long enough for a busy broker, short enough that a broker that lost the session does
// not hold the records up for long. At most an hour.
inline constexpr std::int32_t PLANT_RESEND_SECONDS_DEFAULT = 30;
inline constexpr std::int32_t PLANT_RESEND_SECONDS_MIN = 1;
inline constexpr std::int32_t PLANT_RESEND_SECONDS_MAX = 3600;

// The most a recipe put from the plant may hold, in bytes. The default takes every .krm (the
// largest, 50000 rows and tensions, is about 1.2 MB) and any recipe CSV of up to some 20000
// rows; the most, 8 MiB, any recipe CSV at all. At least 1 KiB, a recipe of a few rows.
inline constexpr std::int32_t PLANT_RECIPE_MAX_BYTES_DEFAULT = 2 * 1024 * 1024;
inline constexpr std::int32_t PLANT_RECIPE_MAX_BYTES_MIN = 1024;
inline constexpr std::int32_t PLANT_RECIPE_MAX_BYTES_MAX = 8 * 1024 * 1024;

// The year the machine was built, as its nameplate says; 0 when not given.
inline constexpr std::int32_t PLANT_YEAR_MIN = 0;
inline constexpr std::int32_t PLANT_YEAR_MAX = 9999;

}  // namespace windrel
