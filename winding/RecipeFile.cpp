#include "RecipeFile.h"

#include <bit>

namespace windrel {

namespace {

void PutU32(std::byte*& out, uint32_t value) {
  out[0] = static_cast<std::byte>(value);
  out[1] = static_cast<std::byte>(value >> 8);
  out[2] = static_cast<std::byte>(value >> 16);
  out[3] = static_cast<std::byte>(value >> 24);
  out += 4;
}
void PutI32(std::byte*& out, int32_t value) {
  PutU32(out, static_cast<uint32_t>(value));
}
void PutF32(std::byte*& out, float value) {
  PutU32(out, std::bit_cast<uint32_t>(value));
}

uint32_t GetU32(const std::byte*& in) {
  const uint32_t value = std::to_integer<uint32_t>(in[0]) | std::to_integer<uint32_t>(in[1]) << 8 |
                         std::to_integer<uint32_t>(in[2]) << 16 |
                         std::to_integer<uint32_t>(in[3]) << 24;
  in += 4;
  return value;
}
int32_t GetI32(const std::byte*& in) {
  return static_cast<int32_t>(GetU32(in));
}
float GetF32(const std::byte*& in) {
  return std::bit_cast<float>(GetU32(in));
}

bool CountInRange(int32_t count) {
  return count >= 0 && count <= RECIPE_CAPACITY;
}

std::string OutOfRange(const char* what, int32_t count) {
  return "holds a " + std::string(what) + " count of " + std::to_string(count) + ", outside 0.." +
         std::to_string(RECIPE_CAPACITY);
}

}  // namespace

Status EncodeRecipe(const CoilRecipe& recipe, std::vector<std::byte>& image) {
  if (!CountInRange(recipe.NumCoils)) {
    return Status::Failure("the recipe " + OutOfRange("coil", recipe.NumCoils));
  }
  if (!CountInRange(recipe.NumRows)) {
    return Status::Failure("the recipe " + OutOfRange("row", recipe.NumRows));
  }
  image.resize(RecipeFileSize(recipe.NumCoils, recipe.NumRows));
  std::byte* out = image.data();
  PutI32(out, recipe.NumberOfLayers);
  PutF32(out, recipe.HomePosition);
  PutI32(out, recipe.Direction);
  PutI32(out, recipe.NumCoils);
  for (int32_t i = 0; i < recipe.NumCoils; ++i) PutI32(out, recipe.Tension[i]);
  PutI32(out, recipe.NumRows);
  for (int32_t i = 0; i < recipe.NumRows; ++i) {
    const RecipeRow& row = recipe.RowData[i];
    PutF32(out, row.Position);
    PutF32(out, row.Pitch);
    PutF32(out, row.SpindleRpm);
    PutF32(out, row.TurnsPerLayer);
    PutF32(out, row.MovePosition);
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
  const int32_t coils = GetI32(coils_at);
  if (!CountInRange(coils)) return Status::Failure(OutOfRange("coil", coils));
  if (size < RecipeFileSize(coils, 0)) {
    return Status::Failure(length + ", too short for its " + std::to_string(coils) + " coils");
  }
  const std::byte* rows_at = image.data() + 16 + 4 * static_cast<size_t>(coils);
  const int32_t rows = GetI32(rows_at);
  if (!CountInRange(rows)) return Status::Failure(OutOfRange("row", rows));
  if (size != RecipeFileSize(coils, rows)) {
    return Status::Failure(length + ", but " + std::to_string(coils) + " coils and " +
                           std::to_string(rows) + " rows take " +
                           std::to_string(RecipeFileSize(coils, rows)) + " bytes");
  }

  const std::byte* in = image.data();
  recipe.NumberOfLayers = GetI32(in);
  recipe.HomePosition = GetF32(in);
  recipe.Direction = GetI32(in);
  recipe.NumCoils = GetI32(in);
  for (int32_t i = 0; i < coils; ++i) recipe.Tension[i] = GetI32(in);
  recipe.NumRows = GetI32(in);
  for (int32_t i = 0; i < rows; ++i) {
    RecipeRow& row = recipe.RowData[i];
    row.Position = GetF32(in);
    row.Pitch = GetF32(in);
    row.SpindleRpm = GetF32(in);
    row.TurnsPerLayer = GetF32(in);
    row.MovePosition = GetF32(in);
  }
  return Status::Ok();
}

Status WriteRecipeFile(const std::string& path, const CoilRecipe& recipe, const FileWriteOps& ops) {
  std::vector<std::byte> image;
  if (Status encoded = EncodeRecipe(recipe, image); !encoded) {
    return encoded.Context("cannot write " + path);
  }
  return ReplaceFileSafely(path, image, ops);
}

Status ReadRecipeFile(const std::string& path, CoilRecipe& recipe) {
  std::vector<std::byte> image;
  if (Status read = ReadWholeFile(path, MAX_RECIPE_FILE_SIZE, image); !read) return read;
  if (Status decoded = DecodeRecipe(image, recipe); !decoded) {
    return Status::Failure(path + " " + decoded.Reason());
  }
  return Status::Ok();
}

}  // namespace windrel
