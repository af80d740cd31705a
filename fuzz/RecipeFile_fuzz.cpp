// A .krm recipe file, as read from the coil folder or a USB stick.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "CoilRecipe.h"
#include "FuzzCheck.h"
#include "RecipeFile.h"
#include "RecipeValues.h"

using namespace windrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
  // A recipe's tables are large; one recipe serves every input.
  static CoilRecipe recipe;
  const std::span<const std::byte> image(reinterpret_cast<const std::byte*>(input), length);
  if (const Status decoded = DecodeRecipe(image, recipe); !decoded) {
    FUZZ_CHECK(!decoded.Reason().empty());
    return 0;
  }
  // Every float of an image that was taken is a finite number.
  FUZZ_CHECK(!NonFiniteValue(recipe));
  // An image that was taken is given back bit for bit.
  std::vector<std::byte> again;
  FUZZ_CHECK(EncodeRecipe(recipe, again).IsOk());
  FUZZ_CHECK(again.size() == length);
  FUZZ_CHECK(length == 0 || std::memcmp(again.data(), input, length) == 0);
  return 0;
}
