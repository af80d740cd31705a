// Shared by the recipe tests: a scratch folder and small file helpers.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "CoilRecipe.h"

namespace windrel::test {

// A fresh folder under the system's temporary directory, removed with everything in it.
class ScratchDir {
 public:
  // mkdtemp replaces the trailing XXXXXX in the writable buffer with a unique name and creates the
  // folder; a failure throws, so every ScratchDir owns a folder that exists.
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "windrel-recipe-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing; a failed removal is ignored.
    std::filesystem::remove_all(path_, ec);
  }
  // Copies are deleted so that two objects never remove the same folder.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  // The folder with a trailing separator, as the coil folder setting holds it.
  std::string Folder() const { return path_.string() + "/"; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& Path() const { return path_; }

  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      names.push_back(entry.path().filename().string());
    }
    // Sorted, so a test can compare against a fixed list whatever order the directory gives.
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

inline std::vector<uint8_t> ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // The whole file as bytes; a file that cannot be opened gives an empty vector.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  // trunc replaces any earlier content in full.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

inline void WriteText(const std::string& path, const std::string& text) {
  // Binary mode writes the text without newline translation.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian appenders for building recipe files by hand.
inline void PutI32(std::vector<uint8_t>& out, int32_t value) {
  // Shifting the unsigned copy is well defined for negative values; bytes go lowest first, so 1
  // gives 01 00 00 00.
  const auto u = static_cast<uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(u >> shift));
}
inline void PutF32(std::vector<uint8_t>& out, float value) {
  // The float's bit pattern is stored unchanged.
  PutI32(out, std::bit_cast<int32_t>(value));
}

// A small recipe with distinct values in every stored field.
inline void FillSample(CoilRecipe& recipe, int coils, int rows) {
  recipe.NumberOfLayers = 12;
  recipe.HomePosition = 1.25f;
  recipe.Direction = 1;
  recipe.NumCoils = coils;
  // Coil i gets tension 100 + i; coils must not exceed the Tension array.
  for (int i = 0; i < coils; ++i) recipe.Tension[i] = 100 + i;
  recipe.NumRows = rows;
  for (int i = 0; i < rows; ++i) {
    // Every field but Pitch and TurnsPerLayer changes with i, so the rows differ from one another.
    recipe.RowData[i] = {10.5f + i, 0.0125f, 300.0f + i, 40.0f, 2.375f - i};
  }
}

// Every stored field of two recipes compared.
inline void ExpectSameStoredFields(const CoilRecipe& a, const CoilRecipe& b) {
  EXPECT_EQ(a.NumberOfLayers, b.NumberOfLayers);
  // Floats are compared by their bits, so 0.0 against -0.0 counts as a difference.
  EXPECT_EQ(std::bit_cast<uint32_t>(a.HomePosition), std::bit_cast<uint32_t>(b.HomePosition));
  EXPECT_EQ(a.Direction, b.Direction);
  // ASSERT on the counts, because the loops below index both recipes by a's counts.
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
