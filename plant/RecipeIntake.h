// One recipe from the plant, taken as the station takes a file from its own disk: the name as
// Save Coil would store it, the contents checked as loading a coil checks them, saved whole or
// not at all, journaled and answered.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "FileReplace.h"
#include "JournalEntry.h"

namespace windrel::plant {

// The recipe CSV of a full recipe (50000 rows of five floats in their shortest form, 50000
// tensions) is at most about five megabytes; anything larger is not a recipe. A .krm is
// capped by its own format at MAX_RECIPE_FILE_SIZE.
inline constexpr std::size_t MAX_RECIPE_CSV_SIZE = std::size_t{8} << 20;

struct IntakeContext {
  std::string station;
  std::string coilFolder;  // ends in "/"
  // The coil RUN COIL armed and that has not ended (armed, winding or held); empty: none.
  std::string coilBeingWound;
  journal::Time now;
  // The most a put may hold (PlantRecipeMaxBytes); a larger one is refused by its size alone.
  std::size_t maxBytes = MAX_RECIPE_CSV_SIZE;
  FileWriteOps fileOps = FileWriteOps::System();
};

struct IntakeOutcome {
  bool accepted = false;
  std::string savedAs;  // the coil's name in the folder, when accepted
  std::string reason;   // why refused
  std::string answer;   // the JSON for the result topic
  journal::Event event;
};

// Takes the recipe `name` (from the put topic) carried by `payload`. None for an empty payload:
// that is how the plant clears a retained recipe, and it asks for nothing. A refusal leaves the
// coil folder as it was, and its reason names no folder of the station.
std::optional<IntakeOutcome> TakeRecipe(std::string_view name, std::span<const std::byte> payload,
                                        const IntakeContext& context);

// The refusal of a put of `size` bytes, more than `context.maxBytes`, whose bytes were never
// kept.
IntakeOutcome RefuseBySize(std::string_view name, std::size_t size, const IntakeContext& context);

// The refusal of the recipe `name` for `reason`.
IntakeOutcome RefuseRecipe(std::string_view name, std::string reason, const IntakeContext& context);

// The answer to a put never looked at: `waiting` earlier ones wait to be taken.
std::string BusyAnswer(std::string_view name, std::size_t waiting, const IntakeContext& context);

enum class RecipeResult { Accepted, Refused, Busy };

// {"station","name","result":"accepted"|"refused"|"busy","reason","time"}; the reason is empty
// when accepted.
std::string RecipeAnswerJson(std::string_view station, std::string_view name, RecipeResult result,
                             std::string_view reason, journal::Time time);

}  // namespace windrel::plant
