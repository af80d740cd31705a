// A recipe as comma-separated text, edited off the machine.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "CoilRecipe.h"
#include "FuzzCheck.h"
#include "RecipeCsv.h"

using namespace windrel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
  // A recipe's tables are large; two recipes serve every input.
  static CoilRecipe recipe;
  static CoilRecipe again;
  const std::string_view csv(reinterpret_cast<const char*>(input), length);
  if (const Status read = RecipeFromCsv(csv, recipe); !read) {
    FUZZ_CHECK(!read.Reason().empty());
    return 0;
  }
  // A recipe that was read and can be written reads back to the same text.
  std::string written;
  if (!RecipeToCsv(recipe, written)) return 0;
  FUZZ_CHECK(RecipeFromCsv(written, again).IsOk());
  std::string rewritten;
  FUZZ_CHECK(RecipeToCsv(again, rewritten).IsOk());
  FUZZ_CHECK(rewritten == written);
  return 0;
}
