// The journal's records as CSV, JSON lines or a terminal table, one record at a time.
#include <algorithm>

#include "JournalFormat.h"

namespace windrel::journal {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view TRIMMED = "...";
constexpr std::string_view TABLE_GAP = "  ";
// A time is always this long ("2026-12-13T14:03:07+01:00"); texts are cut at the text width.
constexpr std::size_t TIME_WIDTH = 25;
constexpr std::size_t TEXT_WIDTH = 16;
constexpr std::size_t NUMBER_WIDTH = 6;

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// The length of the well-formed UTF-8 sequence at `pos`, or 0 when the byte there does not
// begin one (a stray continuation, an overlong form, a surrogate, beyond U+10FFFF, cut short).
std::size_t Utf8SequenceLength(std::string_view text, std::size_t pos) {
  const auto at = [&](std::size_t i) {
    return pos + i < text.size() ? static_cast<unsigned char>(text[pos + i]) : 0;
  };
  const unsigned char lead = at(0);
  if (lead < 0x80) return 1;
  const auto continues = [&](std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      if (!InRange(at(i), 0x80, 0xBF)) return false;
    }
    return true;
  };
  if (InRange(lead, 0xC2, 0xDF)) return continues(1, 2) ? 2 : 0;
  if (InRange(lead, 0xE0, 0xEF)) {
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return InRange(at(1), low, high) && continues(2, 3) ? 3 : 0;
  }
  if (InRange(lead, 0xF0, 0xF4)) {
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return InRange(at(1), low, high) && continues(2, 4) ? 4 : 0;
  }
  return 0;
}

void WriteJsonString(std::ostream& out, std::string_view text) {
  out << '"';
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, pos);
    if (length == 0) {
      out << REPLACEMENT_CHARACTER;
      ++pos;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte == '"' || byte == '\\') {
      out << '\\' << text[pos];
    } else if (byte < 0x20) {
      static constexpr char HEX[] = "0123456789abcdef";
      out << "\\u00" << HEX[byte >> 4] << HEX[byte & 0x0F];
    } else {
      out << text.substr(pos, length);
    }
    pos += length;
  }
  out << '"';
}

// The grammar of a JSON number, so that a numeric column never makes a line that does not parse.
bool IsJsonNumber(std::string_view text) {
  std::size_t pos = 0;
  const auto digits = [&] {
    const std::size_t start = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
    return pos - start;
  };
  if (pos < text.size() && text[pos] == '-') ++pos;
  const std::size_t start = pos;
  const std::size_t whole = digits();
  if (whole == 0 || (whole > 1 && text[start] == '0')) return false;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    if (digits() == 0) return false;
  }
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    if (digits() == 0) return false;
  }
  return pos == text.size();
}

void WriteJsonValue(std::ostream& out, ColumnKind kind, std::string_view value) {
  if (kind != ColumnKind::Text && value.empty()) {
    out << "null";
  } else if (kind == ColumnKind::Number && IsJsonNumber(value)) {
    out << value;
  } else {
    WriteJsonString(out, value);
  }
}

void WriteCsvField(std::ostream& out, std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) {
    out << field;
    return;
  }
  out << '"';
  for (const char c : field) {
    if (c == '"') out << '"';
    out << c;
  }
  out << '"';
}

// A table cell: one line of valid UTF-8 (control characters as blanks), cut to `width`
// characters when `trim`; `characters` is its width on the terminal.
std::string TableCell(std::string_view text, std::size_t width, bool trim,
                      std::size_t& characters) {
  std::string cell;
  std::vector<std::size_t> starts;  // where each character begins in `cell`
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t length = Utf8SequenceLength(text, pos);
    starts.push_back(cell.size());
    if (length == 0) {
      cell += REPLACEMENT_CHARACTER;
      ++pos;
      continue;
    }
    const auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x20 || byte == 0x7F) {
      cell += ' ';
    } else {
      cell += text.substr(pos, length);
    }
    pos += length;
  }
  characters = starts.size();
  if (trim && characters > width && width > TRIMMED.size()) {
    cell.resize(starts[width - TRIMMED.size()]);
    cell += TRIMMED;
    characters = width;
  }
  return cell;
}

}  // namespace

std::optional<TextForm> TextFormFromName(std::string_view name) {
  if (name == "table") return TextForm::Table;
  if (name == "csv") return TextForm::Csv;
  if (name == "json") return TextForm::Json;
  return std::nullopt;
}

RecordWriter::RecordWriter(std::ostream& out, TextForm form,
                           const std::vector<std::string>& columns)
    : out_(out), form_(form), columns_(columns) {
  for (const std::string& column : columns_) {
    const ColumnKind kind = KindOfColumn(column);
    kinds_.push_back(kind);
    const std::size_t least = kind == ColumnKind::Timestamp ? TIME_WIDTH
                              : kind == ColumnKind::Number  ? NUMBER_WIDTH
                                                            : TEXT_WIDTH;
    widths_.push_back(std::max(least, column.size()));
  }
  if (form_ == TextForm::Csv) WriteCsvLine(columns_);
  if (form_ == TextForm::Table) WriteTableLine(columns_);
}

void RecordWriter::Write(const std::vector<std::string>& values) {
  std::vector<std::string> fields = values;
  fields.resize(columns_.size());
  switch (form_) {
    case TextForm::Csv:
      WriteCsvLine(fields);
      break;
    case TextForm::Table:
      WriteTableLine(fields);
      break;
    case TextForm::Json:
      out_ << '{';
      for (std::size_t i = 0; i < columns_.size(); ++i) {
        if (i > 0) out_ << ", ";
        WriteJsonString(out_, columns_[i]);
        out_ << ": ";
        WriteJsonValue(out_, kinds_[i], fields[i]);
      }
      out_ << "}\n";
      break;
  }
}

void RecordWriter::WriteCsvLine(const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out_ << ',';
    WriteCsvField(out_, fields[i]);
  }
  out_ << '\n';
}

// Numbers to the right of their column, everything else to the left; the last column shown is
// never cut, so a message's text is read whole. The journal's identity would repeat the same
// 36 characters on every line: it is not a column of the table.
void RecordWriter::WriteTableLine(const std::vector<std::string>& fields) {
  std::size_t shown = fields.size();
  while (shown > 0 && kinds_[shown - 1] == ColumnKind::Identity) --shown;
  std::string line;
  bool first = true;
  for (std::size_t i = 0; i < shown; ++i) {
    if (kinds_[i] == ColumnKind::Identity) continue;
    const bool last = i + 1 == shown;
    std::size_t characters = 0;
    const std::string cell =
        TableCell(fields[i], widths_[i], !last && kinds_[i] == ColumnKind::Text, characters);
    const std::string padding(widths_[i] - std::min(widths_[i], characters), ' ');
    if (!first) line += TABLE_GAP;
    first = false;
    if (kinds_[i] == ColumnKind::Number) {
      line += padding + cell;
    } else {
      line += cell;
      if (!last) line += padding;
    }
  }
  line.erase(line.find_last_not_of(' ') + 1);
  out_ << line << '\n';
}

}  // namespace windrel::journal
