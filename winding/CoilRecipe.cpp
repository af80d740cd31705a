/*
 * Implements CoilRecipe's file and row operations. Each Save, SaveAs, Load and LoadFrom ends in
 * Finish, which stores that call's reason and turns the Status into 1 or 0.
 */
#include "CoilRecipe.h"

#include <algorithm>

#include "CoilName.h"
#include "RecipeFile.h"

namespace windrel {

// make_unique<T[]> value-initialises, so both tables start zeroed with RECIPE_CAPACITY entries.
CoilRecipe::CoilRecipe()
    : Tension(std::make_unique<int32_t[]>(RECIPE_CAPACITY)),
      RowData(std::make_unique<RecipeRow[]>(RECIPE_CAPACITY)) {}

int CoilRecipe::Finish(const Status& status) {
  // This is overwritten on every call, including a successful one.
  lastError_ = status.Reason();
  return status ? 1 : 0;
}

int CoilRecipe::Save(const std::string& base) {
  return Finish(WriteRecipeFile(base + RECIPE_FILE_EXTENSION, *this));
}

int CoilRecipe::SaveAs(const std::string& folder, const std::string& name) {
  // The name is refused before any path is built, so a separator or ".." never becomes part of
  // one.
  if (Status usable = CheckCoilName(name); !usable) return Finish(usable);
  return Save(folder + name);
}

int CoilRecipe::Load(const std::string& base) {
  return Finish(ReadRecipeFile(base + RECIPE_FILE_EXTENSION, *this));
}

int CoilRecipe::LoadFrom(const std::string& folder, const std::string& name) {
  if (Status usable = CheckCoilName(name); !usable) return Finish(usable);
  return Load(folder + name);
}

void CoilRecipe::ClearRows() {
  NumRows = 0;
  // The whole capacity is zeroed, not only the first NumRows entries.
  std::fill_n(RowData.get(), RECIPE_CAPACITY, RecipeRow{});
}

}  // namespace windrel
