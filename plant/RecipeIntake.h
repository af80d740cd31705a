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
  std::string coilFolder;      // ends in "/"
  std::string coilBeingWound;  // empty: none
  journal::Time now;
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
// coil folder as it was.
std::optional<IntakeOutcome> TakeRecipe(std::string_view name, std::span<const std::byte> payload,
                                        const IntakeContext& context);

// The refusal of a recipe never looked at (the station is still busy with earlier ones).
IntakeOutcome RefuseRecipe(std::string_view name, std::string reason, const IntakeContext& context);

// {"station","name","result":"accepted"|"refused","reason","time"}; the reason is empty when
// accepted.
std::string RecipeAnswerJson(std::string_view station, std::string_view name, bool accepted,
                             std::string_view reason, journal::Time time);

}  // namespace windrel::plant
