/*
 * Encodes a recipe into its fixed little-endian file image and decodes it back, with whole-file
 * read and write on top. Encoding refuses counts outside 0..RECIPE_CAPACITY. Decoding reads the
 * coil count at offset 12 to find where the row count lies, and then requires an exact file
 * length. It then makes one pass that only checks every float, and only after that a second pass
 * that copies into the recipe, so a refused image leaves the recipe as it was.
 */
#include "RecipeFile.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <optional>

#include "LittleEndian.h"
#include "RecipeValues.h"

namespace windrel {

namespace {

// Every field is four bytes, stored little-endian whatever the host.
template <typename T>
void Put(std::byte*& out, T value) {
  // The layout gives every field four bytes, so only 4-byte types may pass.
  static_assert(sizeof(T) == 4);
  // bit_cast lets int32 and float share one path: a float is stored as its raw bit pattern.
  const FourBytes bytes = ToLittleEndian(std::bit_cast<uint32_t>(value));
  std::memcpy(out, bytes.data(), bytes.size());
  out += bytes.size();
}

template <typename T>
T Get(const std::byte*& in) {
  static_assert(sizeof(T) == 4);
  // Advancing `in` lets each call read the next field in order.
  const uint32_t bits = FromLittleEndian(reinterpret_cast<const uint8_t*>(in));
  in += sizeof bits;
  return std::bit_cast<T>(bits);
}

// Reads the five floats in the file's RecipeRow order, 20 bytes in all.
RecipeRow GetRow(const std::byte*& in) {
  RecipeRow row;
  row.Position = Get<float>(in);
  row.Pitch = Get<float>(in);
  row.SpindleRpm = Get<float>(in);
  row.TurnsPerLayer = Get<float>(in);
  row.MovePosition = Get<float>(in);
  return row;
}

// This is the range the tables can hold; both encode and decode refuse anything outside it.
bool CountInRange(int32_t count) {
  return count >= 0 && count <= RECIPE_CAPACITY;
}

std::string OutOfRange(const char* what, int32_t count) {
  return "holds a " + std::string(what) + " count of " + std::to_string(count) + ", outside 0.." +
         std::to_string(RECIPE_CAPACITY);
}

}  // namespace

// Coils are checked before rows, so when both counts are bad the coil count is the one reported.
Status CheckRecipeCounts(const CoilRecipe& recipe) {
  if (!CountInRange(recipe.NumCoils)) {
    return Status::Failure("the recipe " + OutOfRange("coil", recipe.NumCoils));
  }
  if (!CountInRange(recipe.NumRows)) {
    return Status::Failure("the recipe " + OutOfRange("row", recipe.NumRows));
  }
  return Status::Ok();
}

Status EncodeRecipe(const CoilRecipe& recipe, std::vector<std::byte>& image) {
  if (Status counted = CheckRecipeCounts(recipe); !counted) return counted;
  // The counts are known to lie in range here, so the spans cover only table entries.
  return EncodeRecipe(recipe.NumberOfLayers, recipe.HomePosition, recipe.Direction,
                      {recipe.Tension.get(), static_cast<std::size_t>(recipe.NumCoils)},
                      {recipe.RowData.get(), static_cast<std::size_t>(recipe.NumRows)}, image);
}

Status EncodeRecipe(int32_t layers, float home, int32_t direction,
                    std::span<const int32_t> tensions, std::span<const RecipeRow> rows,
                    std::vector<std::byte>& image) {
  // The size is counted as size_t, so a span longer than any int32 is still reported with its true
  // length.
  const auto tooMany = [](const char* what, size_t count) {
    return Status::Failure("the recipe holds a " + std::string(what) + " count of " +
                           std::to_string(count) + ", outside 0.." +
                           std::to_string(RECIPE_CAPACITY));
  };
  if (tensions.size() > static_cast<size_t>(RECIPE_CAPACITY)) {
    return tooMany("coil", tensions.size());
  }
  if (rows.size() > static_cast<size_t>(RECIPE_CAPACITY)) return tooMany("row", rows.size());
  // The image is sized exactly: 2 coils and 3 rows give 20 + 8 + 60 = 88 bytes, filled in the
  // order of the layout.
  image.resize(RecipeFileSize(tensions.size(), rows.size()));
  std::byte* out = image.data();
  Put<int32_t>(out, layers);
  Put<float>(out, home);
  Put<int32_t>(out, direction);
  Put<int32_t>(out, static_cast<int32_t>(tensions.size()));
  for (const int32_t tension : tensions) Put<int32_t>(out, tension);
  Put<int32_t>(out, static_cast<int32_t>(rows.size()));
  for (const RecipeRow& row : rows) {
    Put<float>(out, row.Position);
    Put<float>(out, row.Pitch);
    Put<float>(out, row.SpindleRpm);
    Put<float>(out, row.TurnsPerLayer);
    Put<float>(out, row.MovePosition);
  }
  return Status::Ok();
}

Status DecodeRecipe(std::span<const std::byte> image, CoilRecipe& recipe) {
  const size_t size = image.size();
  const std::string length = "is " + std::to_string(size) + " bytes long";
  // The coil count is the last field of the fixed header, so 16 bytes say how long the rest is.
  if (size < 16) {
    return Status::Failure(length + ", shorter than the " + std::to_string(RecipeFileSize(0, 0)) +
                           " bytes of an empty recipe");
  }
  const std::byte* coils_at = image.data() + 12;
  const int32_t coils = Get<int32_t>(coils_at);
  if (!CountInRange(coils)) return Status::Failure(OutOfRange("coil", coils));
  // Needed before the row count can be read at 16 + 4N: with 2 coils it sits at offset 24, and
  // RecipeFileSize(2, 0) is 28.
  if (size < RecipeFileSize(coils, 0)) {
    return Status::Failure(length + ", too short for its " + std::to_string(coils) + " coils");
  }
  const std::byte* rows_at = image.data() + 16 + 4 * static_cast<size_t>(coils);
  const int32_t rows = Get<int32_t>(rows_at);
  if (!CountInRange(rows)) return Status::Failure(OutOfRange("row", rows));
  // An image that is too long is refused as well, so the file holds nothing beyond the recipe.
  if (size != RecipeFileSize(coils, rows)) {
    return Status::Failure(length + ", but " + std::to_string(coils) + " coils and " +
                           std::to_string(rows) + " rows take " +
                           std::to_string(RecipeFileSize(coils, rows)) + " bytes");
  }

  // Read once for the check, so that a refused image changes nothing.
  const std::byte* home_at = image.data() + 4;
  // This first pass only checks the floats; nothing is written to `recipe` until every one of them
  // is finite.
  std::optional<std::string> nonFinite = NonFiniteHome(Get<float>(home_at));
  // The row count's Get left rows_at at the first row.
  for (int32_t i = 0; i < rows && !nonFinite; ++i) {
    nonFinite = NonFiniteInRow(GetRow(rows_at), static_cast<size_t>(i));
  }
  if (nonFinite) {
    return Status::Failure("holds a value that is not a finite number: " + *nonFinite);
  }

  // The second pass rereads the image from the start and fills the recipe field by field.
  const std::byte* in = image.data();
  recipe.NumberOfLayers = Get<int32_t>(in);
  recipe.HomePosition = Get<float>(in);
  recipe.Direction = Get<int32_t>(in);
  recipe.NumCoils = Get<int32_t>(in);
  // The range check on `coils` keeps these writes inside the table; the same holds for the rows.
  for (int32_t i = 0; i < coils; ++i) recipe.Tension[i] = Get<int32_t>(in);
  recipe.NumRows = Get<int32_t>(in);
  for (int32_t i = 0; i < rows; ++i) recipe.RowData[i] = GetRow(in);
  return Status::Ok();
}

Status WriteRecipeFile(const std::string& path, const CoilRecipe& recipe, const FileWriteOps& ops) {
  std::vector<std::byte> image;
  if (Status encoded = EncodeRecipe(recipe, image); !encoded) {
    // Nothing is written when encoding fails.
    return encoded.Context("cannot write " + path);
  }
  return ReplaceFileSafely(path, image, ops);
}

Status ReadRecipeFile(const std::string& path, CoilRecipe& recipe) {
  std::vector<std::byte> image;
  // A file larger than the largest recipe is not read in full.
  if (Status read = ReadWholeFile(path, MAX_RECIPE_FILE_SIZE, image); !read) return read;
  if (Status decoded = DecodeRecipe(image, recipe); !decoded) {
    // The reason reads on from the path, for example "<path> is 12 bytes long, ...".
    return Status::Failure(path + " " + decoded.Reason());
  }
  return Status::Ok();
}

}  // namespace windrel
