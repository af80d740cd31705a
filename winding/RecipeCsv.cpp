/*
 * Writes a recipe as the CSV text laid out in RecipeCsv.h, first refusing counts outside the
 * tables and floats that are not finite numbers, because the text could not give those back.
 */
#include "RecipeCsv.h"

#include "CNumber.h"
#include "RecipeFile.h"
#include "RecipeValues.h"

namespace windrel {

Status RecipeToCsv(const CoilRecipe& recipe, std::string& csv) {
  // Counts are checked first because both loops below index the tables by them.
  if (Status counted = CheckRecipeCounts(recipe); !counted) return counted;
  if (const auto value = NonFiniteValue(recipe)) {
    return Status::Failure(*value + " is not a finite number");
  }
  csv.clear();
  // This is only a size estimate: with 4 coils and 10 rows it reserves 120 + 48 + 600 = 768 bytes.
  csv.reserve(120 + 12 * static_cast<size_t>(recipe.NumCoils) +
              60 * static_cast<size_t>(recipe.NumRows));
  csv += "layers," + std::to_string(recipe.NumberOfLayers) + "\nhome,";
  csv += ShortestText(recipe.HomePosition);
  csv += "\ndirection," + std::to_string(recipe.Direction) + "\ntensions";
  for (int32_t i = 0; i < recipe.NumCoils; ++i) {
    csv += ',';
    csv += std::to_string(recipe.Tension[i]);
  }
  csv += "\n";
  csv += CSV_ROW_HEADER;
  csv += "\n";
  for (int32_t i = 0; i < recipe.NumRows; ++i) {
    const RecipeRow& row = recipe.RowData[i];
    // The values are in header order, so index f goes with CSV_ROW_FIELDS[f].
    const float values[5] = {row.Position, row.Pitch, row.SpindleRpm, row.TurnsPerLayer,
                             row.MovePosition};
    for (size_t f = 0; f < CSV_ROW_FIELDS.size(); ++f) {
      if (f != 0) csv += ',';
      csv += ShortestText(values[f]);
    }
    csv += '\n';
  }
  return Status::Ok();
}

}  // namespace windrel
