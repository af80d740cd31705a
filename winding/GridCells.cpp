#include "GridCells.h"

#include <locale.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace windrel {

namespace {

locale_t CLocale() {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return c_locale;
}

// Beyond float's range the conversion is undefined; the cell means "too large", so infinity.
float ToFloat(double value) {
  if (std::fabs(value) > std::numeric_limits<float>::max()) {
    return std::copysign(std::numeric_limits<float>::infinity(), value > 0 ? 1.0f : -1.0f);
  }
  return static_cast<float>(value);
}

}  // namespace

std::string FormatFixed(double value, int decimals) {
  char buffer[400];  // room for the largest double in fixed notation
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ptr);
}

GridRowTexts FormatGridRow(const RecipeRow& row) {
  return {FormatFixed(row.Position, GRID_COLUMN_DECIMALS[0]),
          FormatFixed(row.Pitch, GRID_COLUMN_DECIMALS[1]),
          FormatFixed(row.SpindleRpm, GRID_COLUMN_DECIMALS[2]),
          FormatFixed(row.TurnsPerLayer, GRID_COLUMN_DECIMALS[3]),
          FormatFixed(row.MovePosition, GRID_COLUMN_DECIMALS[4])};
}

double ParseLeadingDouble(std::string_view text) {
  // strtod needs a terminated string; cell texts are short, so copy.
  const std::string terminated(text);
  return strtod_l(terminated.c_str(), nullptr, CLocale());
}

int32_t ParseLeadingInt(std::string_view text) {
  const std::string terminated(text);
  const long long value = strtoll_l(terminated.c_str(), nullptr, 10, CLocale());
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

float ParseLeadingFloat(std::string_view text) {
  return ToFloat(ParseLeadingDouble(text));
}

RecipeRow ParseGridRow(const GridRowTexts& cells) {
  return {ParseLeadingFloat(cells[0]), ParseLeadingFloat(cells[1]), ParseLeadingFloat(cells[2]),
          ParseLeadingFloat(cells[3]), ParseLeadingFloat(cells[4])};
}

}  // namespace windrel
