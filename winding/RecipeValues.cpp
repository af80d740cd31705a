/*
 * Finds the first float in a recipe that is not a finite number and names where it is, for the
 * error messages of the file and CSV code. Rows are named by their position counted from 1, and
 * fields by the CSV header names.
 */
#include "RecipeValues.h"

#include <array>
#include <cmath>

#include "RecipeCsv.h"

namespace windrel {

std::optional<std::string> NonFiniteHome(float home) {
  if (std::isfinite(home)) return std::nullopt;
  return "the home position";
}

std::optional<std::string> NonFiniteInRow(const RecipeRow& row, std::size_t index) {
  // The values are in CSV_ROW_FIELDS order, so index f names its field.
  const std::array<float, CSV_ROW_FIELDS.size()> values = {row.Position, row.Pitch, row.SpindleRpm,
                                                           row.TurnsPerLayer, row.MovePosition};
  for (std::size_t f = 0; f < values.size(); ++f) {
    if (!std::isfinite(values[f])) {
      // Index 2 with a bad SpindleRpm gives "row 3: SpindleRpm".
      return "row " + std::to_string(index + 1) + ": " + CSV_ROW_FIELDS[f];
    }
  }
  return std::nullopt;
}

std::optional<std::string> NonFiniteValue(const CoilRecipe& recipe) {
  if (auto home = NonFiniteHome(recipe.HomePosition)) return home;
  for (std::int32_t i = 0; i < recipe.NumRows; ++i) {
    if (auto value = NonFiniteInRow(recipe.RowData[i], static_cast<std::size_t>(i))) return value;
  }
  return std::nullopt;
}

}  // namespace windrel
