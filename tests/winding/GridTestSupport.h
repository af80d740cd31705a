// Shared by the grid tests: a grid of rows that tell themselves apart, and the zero row's texts.
#pragma once

#include "GridRows.h"

namespace windrel::test {

inline const GridRowTexts ZERO_ROW = {"0.0", "0.0000", "0.0", "0.0", "0.000"};

// `rows` rows whose Position is their index.
inline GridRows GridOf(int rows) {
  GridRows grid;
  for (int i = 0; i < rows; ++i) {
    grid.InsertRow(i);
    grid.WriteRow(i, {static_cast<float>(i), 0, 0, 0, 0});
  }
  return grid;
}

}  // namespace windrel::test
