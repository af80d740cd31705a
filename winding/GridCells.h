// Cell texts of the recipe grid. The cell text is the working copy of a recipe row, so a row
// read back carries the rounding of its column's format. Both directions use the C locale
// whatever the process locale is: a decimal comma would turn 12.5 into 12.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "CoilRecipe.h"

namespace windrel {

inline constexpr int GRID_COLUMNS = 5;

// Decimals of each column, as "%.1f", "%.4f", "%.1f", "%.1f", "%.3f" would print them.
inline constexpr std::array<int, GRID_COLUMNS> GRID_COLUMN_DECIMALS = {1, 4, 1, 1, 3};

inline constexpr std::array<const char*, GRID_COLUMNS> DEFAULT_COLUMN_HEADINGS = {
    "Position (Turns)", "Pitch (IN. Per Turn)", "Spindle (RPM)", "#Turns/Layer",
    "Move/Position(IN.)"};

using GridRowTexts = std::array<std::string, GRID_COLUMNS>;

// `value` with `decimals` digits after the point, as printf's "%.Nf" does in the C locale.
std::string FormatFixed(double value, int decimals);

// The five cells of `row` in the column formats.
GridRowTexts FormatGridRow(const RecipeRow& row);

// The leading decimal number of `text` as atof reads it in the C locale (leading white space,
// a sign, exponent, "inf", "nan" and hexadecimal included), 0 when there is none.
double ParseLeadingDouble(std::string_view text);

// ParseLeadingDouble as float32; values beyond float's range become infinities.
float ParseLeadingFloat(std::string_view text);

// The leading integer of `text` as atoi reads it, clamped to the int32 range.
int32_t ParseLeadingInt(std::string_view text);

// A grid row read back: each cell through ParseLeadingDouble, as float32.
RecipeRow ParseGridRow(const GridRowTexts& cells);

}  // namespace windrel
