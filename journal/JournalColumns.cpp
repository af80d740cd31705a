// The columns of the journal's text forms: their names, in their one order, what each holds,
// and a record's values as texts.
#include <algorithm>
#include <array>
#include <charconv>
#include <span>

#include "JournalFormat.h"

namespace windrel::journal {

namespace {

// Pairs a column's name with its kind. KindOfColumn reads the kind, and the kind decides how the
// column is written as JSON.
struct ColumnDescription {
  std::string_view name;
  ColumnKind kind;
};

// The order is the contract's: CSV headers, JSON members and the table all follow it. New
// columns go at the end, so that a reader that counts columns reads on as before.
constexpr std::array<ColumnDescription, 20> COIL_COLUMNS{{
    {"number", ColumnKind::Number},
    {"recipe", ColumnKind::Text},
    {"recipe_sha256", ColumnKind::Text},
    {"outcome", ColumnKind::Text},
    {"started", ColumnKind::Timestamp},
    {"ended", ColumnKind::Timestamp},
    {"cycle_started", ColumnKind::Timestamp},
    {"stops", ColumnKind::Number},
    {"rows", ColumnKind::Number},
    {"rows_streamed", ColumnKind::Number},
    {"rows_sent_again", ColumnKind::Number},
    {"rows_stale", ColumnKind::Number},
    {"link_faults", ColumnKind::Number},
    {"drive_errors", ColumnKind::Text},
    {"num_coils", ColumnKind::Number},
    {"direction", ColumnKind::Number},
    {"layers", ColumnKind::Number},
    {"home", ColumnKind::Number},
    {"tensions", ColumnKind::Text},
    {"journal", ColumnKind::Identity},
}};

// The order must match the entries that EventValues returns. "journal" is an Identity column here
// as it is in the coil list, so KindOfColumn finds the same kind for it in either list.
constexpr std::array<ColumnDescription, 9> EVENT_COLUMNS{{
    {"id", ColumnKind::Number},
    {"time", ColumnKind::Timestamp},
    {"last_time", ColumnKind::Timestamp},
    {"count", ColumnKind::Number},
    {"kind", ColumnKind::Text},
    {"coil", ColumnKind::Number},
    {"code", ColumnKind::Number},
    {"text", ColumnKind::Text},
    {"journal", ColumnKind::Identity},
}};

// Copies the names into owned strings. It is called once per list, from the function-local statics
// below.
template <std::size_t N>
std::vector<std::string> NamesOf(const std::array<ColumnDescription, N>& columns) {
  std::vector<std::string> names;
  for (const ColumnDescription& column : columns) names.emplace_back(column.name);
  return names;
}

// Joins with ';' and leaves no trailing separator: {3, 17, 5} gives "3;17;5". An empty vector
// gives an empty text, so the column is empty.
template <typename Number>
std::string ListText(const std::vector<Number>& numbers) {
  std::string text;
  for (const Number number : numbers) {
    if (!text.empty()) text += ';';
    text += std::to_string(number);
  }
  return text;
}

// The shortest text that reads back as the same float.
std::string FloatText(float value) {
  // With no format given, to_chars writes the shortest round-trip form, so 2.5f gives "2.5", where
  // std::to_string would give "2.500000". If it fails, the result is an empty text, the same as a
  // missing value.
  char text[32];
  const auto [end, error] = std::to_chars(std::begin(text), std::end(text), value);
  return error == std::errc() ? std::string(text, end) : std::string();
}

// Returns the first matching mark in vector order. With no such mark it returns nullopt, and
// IsoTime turns that into an empty column.
std::optional<Time> FirstMark(const CoilRecord& coil, CoilMarkKind kind) {
  for (const CoilMarkRecord& mark : coil.marks) {
    if (mark.kind == kind) return mark.time;
  }
  return std::nullopt;
}

// Counts every mark of the kind. The stops column counts only Stop marks; Resume marks are not
// counted.
std::size_t CountMarks(const CoilRecord& coil, CoilMarkKind kind) {
  return static_cast<std::size_t>(std::count_if(coil.marks.begin(), coil.marks.end(),
                                                [kind](const auto& m) { return m.kind == kind; }));
}

}  // namespace

const std::vector<std::string>& CoilColumns() {
  // The local static is built once, and C++ makes that first build thread-safe. The reference
  // stays valid for the whole program.
  static const std::vector<std::string> NAMES = NamesOf(COIL_COLUMNS);
  return NAMES;
}

// Each entry must sit at its column's position in COIL_COLUMNS. Two columns have no field of their
// own: cycle_started comes from the first CycleStart mark, and stops is a count of the Stop marks.
std::vector<std::string> CoilValues(const CoilRecord& coil) {
  return {
      std::to_string(coil.number),
      coil.recipe,
      coil.recipeSha256,
      std::string(OutcomeName(coil.outcome)),
      IsoTime(coil.started),
      IsoTime(coil.ended),
      IsoTime(FirstMark(coil, CoilMarkKind::CycleStart)),
      std::to_string(CountMarks(coil, CoilMarkKind::Stop)),
      std::to_string(coil.rows),
      std::to_string(coil.rowsStreamed),
      std::to_string(coil.rowsSentAgain),
      std::to_string(coil.rowsStale),
      std::to_string(coil.linkFaults),
      ListText(coil.driveErrors),
      std::to_string(coil.numCoils),
      std::to_string(coil.direction),
      std::to_string(coil.layers),
      FloatText(coil.home),
      ListText(coil.tensions),
      coil.journal,
  };
}

const std::vector<std::string>& EventColumns() {
  static const std::vector<std::string> NAMES = NamesOf(EVENT_COLUMNS);
  return NAMES;
}

// A record with no coil gets an empty column rather than "0". This keeps it apart from a real coil
// number, and JSON writes it as null.
std::vector<std::string> EventValues(const EventRecord& event) {
  return {
      std::to_string(event.id),
      IsoTime(event.time),
      IsoTime(event.lastTime),
      std::to_string(event.count),
      std::string(EventKindName(event.kind)),
      event.coil ? std::to_string(*event.coil) : std::string(),
      std::to_string(event.code),
      event.text,
      event.journal,
  };
}

// Searches the coil columns first, then the event columns, and returns the first name that
// matches. The only name in both lists, "journal", has the same kind in each, so the search order
// does not change the result.
ColumnKind KindOfColumn(std::string_view name) {
  for (const std::span<const ColumnDescription> columns :
       {std::span<const ColumnDescription>(COIL_COLUMNS),
        std::span<const ColumnDescription>(EVENT_COLUMNS)}) {
    for (const ColumnDescription& column : columns) {
      if (column.name == name) return column.kind;
    }
  }
  // Any name found in neither list is treated as Text.
  return ColumnKind::Text;
}

}  // namespace windrel::journal
