#include "CoilRecipe.h"

#include <algorithm>

#include "CoilName.h"
#include "RecipeFile.h"

namespace windrel {

CoilRecipe::CoilRecipe()
    : Tension(std::make_unique<int32_t[]>(RECIPE_CAPACITY)),
      RowData(std::make_unique<RecipeRow[]>(RECIPE_CAPACITY)) {}

int CoilRecipe::Save(const std::string& base) {
  last_error_.clear();
  return WriteRecipeFile(base + RECIPE_FILE_EXTENSION, *this, last_error_) ? 1 : 0;
}

int CoilRecipe::SaveAs(const std::string& folder, const std::string& name) {
  last_error_ = CheckCoilName(name);
  if (!last_error_.empty()) return 0;
  return Save(folder + name);
}

int CoilRecipe::Load(const std::string& base) {
  last_error_.clear();
  return ReadRecipeFile(base + RECIPE_FILE_EXTENSION, *this, last_error_) ? 1 : 0;
}

int CoilRecipe::LoadFrom(const std::string& folder, const std::string& name) {
  last_error_ = CheckCoilName(name);
  if (!last_error_.empty()) return 0;
  return Load(folder + name);
}

void CoilRecipe::ClearRows() {
  NumRows = 0;
  std::fill_n(RowData.get(), RECIPE_CAPACITY, RecipeRow{});
}

}  // namespace windrel
