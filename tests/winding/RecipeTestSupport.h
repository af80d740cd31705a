// Shared by the recipe tests: builders of recipes and recipe files, and their comparison.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "CoilRecipe.h"

namespace windrel::test {

// Little-endian appenders for building recipe files by hand.
inline void PutI32(std::vector<uint8_t>& out, int32_t value) {
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}
inline void PutF32(std::vector<uint8_t>& out, float value) {
  PutI32(out, std::bit_cast<int32_t>(value));
}

// A small recipe with distinct values in every stored field.
inline void FillSample(CoilRecipe& recipe, int coils, int rows) {
  recipe.NumberOfLayers = 12;
  recipe.HomePosition = 1.25f;
  recipe.Direction = 1;
  recipe.NumCoils = coils;
  for (int i = 0; i < coils; ++i) recipe.Tension[i] = 100 + i;
  recipe.NumRows = rows;
  for (int i = 0; i < rows; ++i) {
    recipe.RowData[i] = {10.5f + i, 0.0125f, 300.0f + i, 40.0f, 2.375f - i};
  }
}

// Every stored field of two recipes compared.
inline void ExpectSameStoredFields(const CoilRecipe& a, const CoilRecipe& b) {
  EXPECT_EQ(a.NumberOfLayers, b.NumberOfLayers);
  EXPECT_EQ(std::bit_cast<uint32_t>(a.HomePosition), std::bit_cast<uint32_t>(b.HomePosition));
  EXPECT_EQ(a.Direction, b.Direction);
  ASSERT_EQ(a.NumCoils, b.NumCoils);
  for (int i = 0; i < a.NumCoils; ++i) EXPECT_EQ(a.Tension[i], b.Tension[i]) << "coil " << i;
  ASSERT_EQ(a.NumRows, b.NumRows);
  for (int i = 0; i < a.NumRows; ++i) {
    const RecipeRow& x = a.RowData[i];
    const RecipeRow& y = b.RowData[i];
    EXPECT_EQ(std::bit_cast<uint32_t>(x.Position), std::bit_cast<uint32_t>(y.Position)) << i;
    EXPECT_EQ(std::bit_cast<uint32_t>(x.Pitch), std::bit_cast<uint32_t>(y.Pitch)) << i;
    EXPECT_EQ(std::bit_cast<uint32_t>(x.SpindleRpm), std::bit_cast<uint32_t>(y.SpindleRpm)) << i;
    EXPECT_EQ(std::bit_cast<uint32_t>(x.TurnsPerLayer), std::bit_cast<uint32_t>(y.TurnsPerLayer))
        << i;
    EXPECT_EQ(std::bit_cast<uint32_t>(x.MovePosition), std::bit_cast<uint32_t>(y.MovePosition))
        << i;
  }
}

}  // namespace windrel::test
