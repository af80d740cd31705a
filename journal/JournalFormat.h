// The journal's records as text: the column names (a contract that tools and the plant link
// read), ISO 8601 times with the local offset, and the three forms windrelctl and the Production
// view's export write: CSV (RFC 4180, UTF-8, a header line), JSON (one object per line with the
// same member names) and a plain table for a terminal.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "JournalReader.h"

namespace windrel::journal {

// "2026-12-13T14:03:07+01:00" in the local time zone; "" for none.
std::string IsoTime(Time time);
std::string IsoTime(const std::optional<Time>& time);
// "2026-12-13T20:15:03.250Z": UTC with milliseconds, for machines in other time zones (the
// plant link's messages).
std::string IsoTimeUtc(Time time);
// A day ("2026-03-01", local midnight) or a time ("2026-03-01T14:03", "...:07", with an
// optional "Z" or "+01:00"; without one, local). Empty on a text that is neither.
std::optional<Time> ParseIsoTime(std::string_view text);
// The end of a range the text names, for an "until" filter that includes the day it names: a
// day is the next day's local midnight; a time is that time.
std::optional<Time> ParseIsoUntil(std::string_view text);

// Column names and the values of one record, in that order; a value is its text (numbers as
// digits, an empty text for none).
const std::vector<std::string>& CoilColumns();
std::vector<std::string> CoilValues(const CoilRecord& coil);
const std::vector<std::string>& EventColumns();
std::vector<std::string> EventValues(const EventRecord& event);

// What a column holds, which decides its JSON form: a number (null when empty), a time (a
// string, null when empty) or a text (always a string). Unknown names are texts. The journal's
// identity is the same for every record of a list: a string (null when empty) in CSV and JSON,
// left out of the table's lines, whose caller shows it once.
enum class ColumnKind { Text, Number, Timestamp, Identity };
ColumnKind KindOfColumn(std::string_view name);

enum class TextForm { Table, Csv, Json };
std::optional<TextForm> TextFormFromName(std::string_view name);  // "table", "csv", "json"

// Writes records one at a time, so that a long list never sits in memory as text. CSV lines
// end in LF; the table trims long texts (never its last column, numbers or times) with "...".
class RecordWriter {
 public:
  // Writes the CSV header or the table's heading at once.
  RecordWriter(std::ostream& out, TextForm form, const std::vector<std::string>& columns);
  void Write(const std::vector<std::string>& values);

 private:
  void WriteCsvLine(const std::vector<std::string>& fields);
  void WriteTableLine(const std::vector<std::string>& fields);

  std::ostream& out_;
  TextForm form_;
  std::vector<std::string> columns_;
  std::vector<ColumnKind> kinds_;
  std::vector<std::size_t> widths_;  // the table's, in characters
};

}  // namespace windrel::journal
