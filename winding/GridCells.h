// Cell texts of the recipe grid. The cell text is the working copy of a recipe row, so a row
// read back carries the rounding of its column's format. Both directions use the C locale
// whatever the process locale is: a decimal comma would turn 12.5 into 12.
#pragma once

#include <array>
#include <string>

#include "CNumber.h"
#include "CoilRecipe.h"

namespace windrel {

inline constexpr int GRID_COLUMNS = 5;

// Decimals of each column, as "%.1f", "%.4f", "%.1f", "%.1f", "%.3f" would print them.
inline constexpr std::array<int, GRID_COLUMNS> GRID_COLUMN_DECIMALS = {1, 4, 1, 1, 3};

inline constexpr std::array<const char*, GRID_COLUMNS> DEFAULT_COLUMN_HEADINGS = {
    "Position (Turns)", "Pitch (IN. Per Turn)", "Spindle (RPM)", "#Turns/Layer",
    "Move/Position(IN.)"};

using GridRowTexts = std::array<std::string, GRID_COLUMNS>;

// The five cells of `row` in the column formats.
GridRowTexts FormatGridRow(const RecipeRow& row);

// A grid row read back: each cell through LeadingFloat.
RecipeRow ParseGridRow(const GridRowTexts& cells);

}  // namespace windrel
