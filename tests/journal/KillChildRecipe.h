// What the kill test's child journals, known to both sides: the test checks every coil record
// it finds against it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace windrel::journal::testing {

inline constexpr int KILL_CHILD_RECIPES = 5;
inline constexpr int KILL_CHILD_ROWS = 40;
inline constexpr int KILL_CHILD_FAULTS = 3;  // link faults per coil, each a new burst

inline std::string KillChildRecipeName(int recipe) {
  return "recipe " + std::to_string(recipe);
}

// Recipes of different lengths, up to a few pages of the database each.
inline std::vector<std::byte> KillChildKrm(int recipe) {
  std::vector<std::byte> bytes(static_cast<std::size_t>(700 + recipe * 1900));
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::byte>((i * 31 + static_cast<std::size_t>(recipe) * 17) & 0xff);
  }
  return bytes;
}

}  // namespace windrel::journal::testing
