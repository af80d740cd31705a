/*
 * Maps the outcome and event kind enums to the fixed names that files, the command line and the
 * plant link read, and maps those names back. Both directions search one shared table per enum, so
 * each name and its value are written only once. Mark names come from a switch instead.
 */
#include <array>
#include <utility>

#include "JournalEntry.h"

namespace windrel::journal {

namespace {

constexpr std::array<std::pair<Outcome, std::string_view>, 4> OUTCOMES{{
    {Outcome::Running, "running"},
    {Outcome::Completed, "completed"},
    {Outcome::Abandoned, "abandoned"},
    {Outcome::Interrupted, "interrupted"},
}};

constexpr std::array<std::pair<EventKind, std::string_view>, 10> EVENT_KINDS{{
    {EventKind::Link, "link"},
    {EventKind::DriveError, "drive_error"},
    {EventKind::StaleRow, "stale_row"},
    {EventKind::Message, "message"},
    {EventKind::Command, "command"},
    {EventKind::Login, "login"},
    {EventKind::Settings, "settings"},
    {EventKind::Associations, "associations"},
    {EventKind::Recipe, "recipe"},
    {EventKind::Station, "station"},
}};

// Returns an empty view for a value that has no row, such as an integer cast to the enum outside
// its enumerators.
template <typename Value, std::size_t N>
std::string_view NameOf(const std::array<std::pair<Value, std::string_view>, N>& table,
                        Value value) {
  for (const auto& [each, name] : table) {
    if (each == value) return name;
  }
  return {};
}

// Matching is exact and case-sensitive: "completed" gives Completed, but "Completed" or "
// completed" gives nullopt.
template <typename Value, std::size_t N>
std::optional<Value> ValueOf(const std::array<std::pair<Value, std::string_view>, N>& table,
                             std::string_view name) {
  for (const auto& [each, eachName] : table) {
    if (eachName == name) return each;
  }
  return std::nullopt;
}

}  // namespace

std::string_view OutcomeName(Outcome outcome) { return NameOf(OUTCOMES, outcome); }
std::optional<Outcome> OutcomeFromName(std::string_view name) { return ValueOf(OUTCOMES, name); }

std::string_view EventKindName(EventKind kind) { return NameOf(EVENT_KINDS, kind); }
std::optional<EventKind> EventKindFromName(std::string_view name) {
  return ValueOf(EVENT_KINDS, name);
}

std::string_view CoilMarkName(CoilMarkKind kind) {
  switch (kind) {
    case CoilMarkKind::CycleStart:
      return "cycle_start";
    case CoilMarkKind::Stop:
      return "stop";
    case CoilMarkKind::Resume:
      return "resume";
  }
  // Reached only for a value outside the three enumerators, which then gets an empty name.
  return {};
}

}  // namespace windrel::journal
