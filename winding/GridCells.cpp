/*
 * Converts a recipe row to its five grid cell texts and back. Each column is printed with its own
 * decimal count from GRID_COLUMN_DECIMALS and read back through LeadingFloat.
 */
#include "GridCells.h"

namespace windrel {

GridRowTexts FormatGridRow(const RecipeRow& row) {
  return {FixedText(row.Position, GRID_COLUMN_DECIMALS[0]),
          FixedText(row.Pitch, GRID_COLUMN_DECIMALS[1]),
          FixedText(row.SpindleRpm, GRID_COLUMN_DECIMALS[2]),
          FixedText(row.TurnsPerLayer, GRID_COLUMN_DECIMALS[3]),
          FixedText(row.MovePosition, GRID_COLUMN_DECIMALS[4])};
}

RecipeRow ParseGridRow(const GridRowTexts& cells) {
  return {LeadingFloat(cells[0]), LeadingFloat(cells[1]), LeadingFloat(cells[2]),
          LeadingFloat(cells[3]), LeadingFloat(cells[4])};
}

}  // namespace windrel
