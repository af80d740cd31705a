// Reading the CSV form: the whole text is parsed into a side copy first, so a bad line
// anywhere leaves the recipe as it was.
#include "RecipeCsv.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "CNumber.h"
#include "QuotedText.h"

namespace windrel {

namespace {

constexpr std::string_view UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    const auto comma = line.find(',', start);
    fields.push_back(Trim(line.substr(start, comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

std::optional<float> ParseFloat(std::string_view text) {
  text = WithoutLeadingPlus(text);
  float value = 0.0f;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || end != text.data() + text.size()) return std::nullopt;
  if (ec == std::errc::result_out_of_range) {
    // A number too small for a float is still a number: it is the zero of its sign. One too
    // large is refused.
    if (std::fabs(LeadingNumber(text)) >= 1.0) return std::nullopt;
    return text.starts_with('-') ? -0.0f : 0.0f;
  }
  if (ec != std::errc() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int32_t> ParseInt(std::string_view text) {
  int64_t value = 0;
  if (!ParseWholeInteger(text, value) || value < std::numeric_limits<int32_t>::min() ||
      value > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(value);
}

// The recipe as parsed so far; copied into the real one only when the whole text is good.
struct ParsedRecipe {
  int32_t layers = 0;
  float home = 0.0f;
  int32_t direction = 0;
  std::vector<int32_t> tensions;
  std::vector<RecipeRow> rows;
};

class CsvReader {
 public:
  explicit CsvReader(std::string_view csv) : csv_(csv) {}

  Status Read(ParsedRecipe& recipe) { return ReadAll(recipe) ? Status::Ok() : failure_; }

 private:
  bool ReadAll(ParsedRecipe& recipe) {
    std::vector<std::string_view> fields;
    if (!Next(fields, "a \"layers,N\" line") || !Expect(fields, "layers", 2)) return false;
    const auto layers = ParseInt(fields[1]);
    if (!layers)
      return Fail("the number of layers " + QuotedText(fields[1]) + " is not a whole number");
    recipe.layers = *layers;

    if (!Next(fields, "a \"home,X\" line") || !Expect(fields, "home", 2)) return false;
    const auto home = ParseFloat(fields[1]);
    if (!home)
      return Fail("the home position " + QuotedText(fields[1]) + " is not a finite number");
    recipe.home = *home;

    if (!Next(fields, "a \"direction,0\" or \"direction,1\" line") ||
        !Expect(fields, "direction", 2)) {
      return false;
    }
    // Any stored direction is kept, so that a file comes back bit for bit; the station reads
    // 0 as "Top Coming (CCW)" and anything else as "Top Going (CW)".
    const auto direction = ParseInt(fields[1]);
    if (!direction) {
      return Fail("the direction " + QuotedText(fields[1]) + " is not a whole number");
    }
    recipe.direction = *direction;

    if (!Next(fields, "a \"tensions,...\" line") || !Expect(fields, "tensions", 0)) return false;
    if (fields.size() - 1 > static_cast<size_t>(RECIPE_CAPACITY)) {
      return Fail("more than " + std::to_string(RECIPE_CAPACITY) + " tensions");
    }
    for (size_t i = 1; i < fields.size(); ++i) {
      const auto tension = ParseInt(fields[i]);
      if (!tension) {
        return Fail("tension " + std::to_string(i) + " " + QuotedText(fields[i]) +
                    " is not a whole number");
      }
      recipe.tensions.push_back(*tension);
    }

    if (!Next(fields, "the row header")) return false;
    if (SplitFields(CSV_ROW_HEADER) != fields) {
      return Fail("expected the row header " + QuotedText(CSV_ROW_HEADER, std::string_view::npos));
    }

    while (Next(fields, nullptr)) {
      if (fields.size() != CSV_ROW_FIELDS.size()) {
        return Fail("a row needs 5 values, this line has " + std::to_string(fields.size()));
      }
      if (recipe.rows.size() == static_cast<size_t>(RECIPE_CAPACITY)) {
        return Fail("more than " + std::to_string(RECIPE_CAPACITY) + " rows");
      }
      float values[5];
      for (size_t i = 0; i < CSV_ROW_FIELDS.size(); ++i) {
        const auto value = ParseFloat(fields[i]);
        if (!value) {
          return Fail(std::string(CSV_ROW_FIELDS[i]) + " " + QuotedText(fields[i]) +
                      " is not a finite number");
        }
        values[i] = *value;
      }
      recipe.rows.push_back({values[0], values[1], values[2], values[3], values[4]});
    }
    return true;
  }

  // The next non-blank line as fields. At the end of the text: false, and a failure when
  // `wanted` names what was still expected.
  bool Next(std::vector<std::string_view>& fields, const char* wanted) {
    while (pos_ < csv_.size()) {
      const auto newline = csv_.find('\n', pos_);
      std::string_view line = csv_.substr(pos_, newline - pos_);
      pos_ = newline == std::string_view::npos ? csv_.size() : newline + 1;
      ++lineNumber_;
      if (line.ends_with('\r')) line.remove_suffix(1);
      if (Trim(line).empty()) continue;
      fields = SplitFields(line);
      return true;
    }
    if (wanted) {
      ++lineNumber_;
      Fail(std::string("the text ends where ") + wanted + " was expected");
    }
    return false;
  }

  // The line must start with `key`; `count` fields in all, or any number when 0.
  bool Expect(const std::vector<std::string_view>& fields, std::string_view key, size_t count) {
    if (fields[0] != key) return Fail("expected a line starting with " + QuotedText(key));
    if (count != 0 && fields.size() != count) {
      return Fail(QuotedText(key) + " takes exactly one value");
    }
    return true;
  }

  // Every check below stops at the first complaint, which is kept here.
  bool Fail(const std::string& reason) {
    failure_ = Status::Failure("line " + std::to_string(lineNumber_) + ": " + reason);
    return false;
  }

  std::string_view csv_;
  size_t pos_ = 0;
  int lineNumber_ = 0;
  Status failure_;
};

}  // namespace

Status RecipeFromCsv(std::string_view csv, CoilRecipe& recipe) {
  // Spreadsheets start their UTF-8 text with a byte-order mark.
  if (csv.starts_with(UTF8_BYTE_ORDER_MARK)) csv.remove_prefix(UTF8_BYTE_ORDER_MARK.size());
  ParsedRecipe parsed;
  if (Status read = CsvReader(csv).Read(parsed); !read) return read;
  recipe.NumberOfLayers = parsed.layers;
  recipe.HomePosition = parsed.home;
  recipe.Direction = parsed.direction;
  recipe.NumCoils = static_cast<int32_t>(parsed.tensions.size());
  std::copy(parsed.tensions.begin(), parsed.tensions.end(), recipe.Tension.get());
  recipe.NumRows = static_cast<int32_t>(parsed.rows.size());
  std::copy(parsed.rows.begin(), parsed.rows.end(), recipe.RowData.get());
  return Status::Ok();
}

}  // namespace windrel
