// The recipe file: the raw little-endian image of the stored recipe fields, no header.
//   0        int32    NumberOfLayers
//   4        float32  HomePosition
//   8        int32    Direction
//   12       int32    N = NumCoils
//   16       4*N      Tension[0..N-1], int32 each
//   16+4N    int32    R = NumRows
//   20+4N    20*R     RowData[0..R-1], five float32 each in RecipeRow order
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "CoilRecipe.h"
#include "FileReplace.h"
#include "Status.h"

namespace windrel {

constexpr size_t RecipeFileSize(size_t coils, size_t rows) {
  return 20 + 4 * coils + 20 * rows;
}

inline constexpr size_t MAX_RECIPE_FILE_SIZE = RecipeFileSize(RECIPE_CAPACITY, RECIPE_CAPACITY);

// Refuses a recipe whose coil or row count is outside 0..RECIPE_CAPACITY: its tables do not
// hold that many, so no file or text can be made of it.
Status CheckRecipeCounts(const CoilRecipe& recipe);

// The file image of `recipe`. Fails when a count is outside 0..RECIPE_CAPACITY.
Status EncodeRecipe(const CoilRecipe& recipe, std::vector<std::byte>& image);
// The same image from the recipe's parts, such as the copy RUN COIL sends.
Status EncodeRecipe(int32_t layers, float home, int32_t direction,
                    std::span<const int32_t> tensions, std::span<const RecipeRow> rows,
                    std::vector<std::byte>& image);

// Checks the counts, the exact length of `image` and that every float is a finite number, and
// only then copies it into `recipe`. A refused image leaves `recipe` untouched. Fields that are not
// stored keep their values.
Status DecodeRecipe(std::span<const std::byte> image, CoilRecipe& recipe);

// Whole-file forms of the two above; `path` is the complete file name.
Status WriteRecipeFile(const std::string& path, const CoilRecipe& recipe,
                       const FileWriteOps& ops = FileWriteOps::System());
Status ReadRecipeFile(const std::string& path, CoilRecipe& recipe);

}  // namespace windrel
