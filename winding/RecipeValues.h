// Values a recipe may not hold, whatever brought it in (a .krm file, CSV, the plant): a float
// that is not a finite number. The drive takes none (it would be sent as a clamped integer), the
// journal keeps none (SQLite stores NaN as NULL), and a text cannot give one back.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "CoilRecipe.h"

namespace windrel {

// Where a value that is not a finite number is, or none: "the home position", or "row 3:
// SpindleRpm" (rows counted from 1, fields named as in the CSV header) for the row at `index`.
std::optional<std::string> NonFiniteHome(float home);
std::optional<std::string> NonFiniteInRow(const RecipeRow& row, std::size_t index);
// The first of them in `recipe`, the home position first, then the rows in order.
std::optional<std::string> NonFiniteValue(const CoilRecipe& recipe);

}  // namespace windrel
