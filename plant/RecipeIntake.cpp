#include "RecipeIntake.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "CoilListing.h"
#include "CoilName.h"
#include "CoilRecipe.h"
#include "JournalFormat.h"
#include "PlantRecipeName.h"
#include "RecipeCsv.h"
#include "RecipeFile.h"
#include "StationState.h"

namespace windrel::plant {

namespace {

// The two forms are told apart by bytes 14 and 15. In a .krm they are the high half of the coil
// count at offset 12, which is at most RECIPE_CAPACITY (below 65536), so both are zero. Recipe
// text never holds a zero byte (the CSV reader refuses one), so a payload with both zero is read
// as a .krm and anything else as CSV. A payload too short to have those bytes is shorter than
// any .krm (20 bytes at least) and goes to the CSV reader, which refuses it with its reason.
constexpr std::size_t FORM_MARK = 14;

bool LooksLikeKrm(std::span<const std::byte> payload) {
  return payload.size() >= FORM_MARK + 2 && payload[FORM_MARK] == std::byte{0} &&
         payload[FORM_MARK + 1] == std::byte{0};
}

std::string Bytes(std::size_t size) {
  return std::to_string(size) + " bytes";
}

// The .krm image to save: the payload itself when it is one (so the file is exactly what the
// plant sent), the encoded recipe when it is CSV. Loading a coil in the window checks the
// file's counts and length and nothing more, so no other check is made here either.
Status RecipeImage(std::span<const std::byte> payload, std::vector<std::byte>& image) {
  auto recipe = std::make_unique<CoilRecipe>();
  if (LooksLikeKrm(payload)) {
    if (payload.size() > MAX_RECIPE_FILE_SIZE) {
      return Status::Failure("the .krm is " + Bytes(payload.size()) + ", more than the " +
                             Bytes(MAX_RECIPE_FILE_SIZE) + " of the largest recipe");
    }
    if (Status decoded = DecodeRecipe(payload, *recipe); !decoded) {
      return decoded.Context("the .krm file is refused");
    }
    image.assign(payload.begin(), payload.end());
    return Status::Ok();
  }
  if (payload.size() > MAX_RECIPE_CSV_SIZE) {
    return Status::Failure("the recipe CSV is " + Bytes(payload.size()) + ", more than the " +
                           Bytes(MAX_RECIPE_CSV_SIZE) + " a recipe can take");
  }
  const std::string_view csv(reinterpret_cast<const char*>(payload.data()), payload.size());
  if (Status parsed = RecipeFromCsv(csv, *recipe); !parsed) {
    return parsed.Context("the recipe CSV is refused");
  }
  return EncodeRecipe(*recipe, image);
}

// What the system said after the last ": " of a reason ("No space left on device"), which
// helps the plant without naming the station's files.
std::string SystemWords(const Status& status) {
  const std::string& reason = status.Reason();
  const std::size_t colon = reason.rfind(": ");
  return colon == std::string::npos ? std::string() : ": " + reason.substr(colon + 2);
}

// The station's folders are none of the plant's business, and a reason that names them tells an
// outsider where the station keeps its files: every mention of the coil folder goes.
std::string WithoutFolders(std::string reason, std::string_view coilFolder) {
  std::string_view folder = coilFolder;
  while (folder.size() > 1 && folder.back() == '/') folder.remove_suffix(1);
  if (folder.empty() || folder == "/") return reason;
  for (const std::string& path : {std::string(folder) + "/", std::string(folder)}) {
    for (std::size_t at = reason.find(path); at != std::string::npos; at = reason.find(path, at)) {
      reason.erase(at, path.size());
    }
  }
  return reason;
}

// The file's title as Save Coil would choose it: normalised, and the name of a listed coil
// that differs only in letter case, so that no second file differing only in case appears.
Status PlanName(const IntakeContext& context, std::string_view name, std::string& title) {
  if (Status usable = CheckCoilName(name); !usable) return usable;
  if (Status plain = CheckPlantRecipeName(name); !plain) return plain;
  std::vector<std::string> names;
  if (Status listed = ListCoilNames(context.coilFolder, names); !listed) {
    return Status::Failure("the coil folder cannot be read" + SystemWords(listed));
  }
  SaveCoilPlan plan;
  if (Status planned = PlanSaveCoil(names, name, plan); !planned) return planned;
  title = plan.name;
  return Status::Ok();
}

std::string TooLarge(std::size_t size, const IntakeContext& context) {
  return "the recipe is " + Bytes(size) + ", more than the " + Bytes(context.maxBytes) +
         " PlantRecipeMaxBytes allows";
}

Status Take(std::string_view name, std::span<const std::byte> payload, const IntakeContext& context,
            std::string& title) {
  // By its size alone, before anything reads it.
  if (payload.size() > context.maxBytes) return Status::Failure(TooLarge(payload.size(), context));
  if (Status planned = PlanName(context, name, title); !planned) return planned;
  if (!context.coilBeingWound.empty() && SameCoilName(title, context.coilBeingWound)) {
    return Status::Failure(title +
                           " is the coil being wound (or armed by RUN COIL); it is not replaced "
                           "until that coil ends");
  }
  std::vector<std::byte> image;
  if (Status made = RecipeImage(payload, image); !made) return made;
  if (Status saved = ReplaceFileSafely(context.coilFolder + title + RECIPE_FILE_EXTENSION, image,
                                       context.fileOps);
      !saved) {
    return Status::Failure("the station could not save it" + SystemWords(saved));
  }
  return Status::Ok();
}

}  // namespace

std::string RecipeAnswerJson(std::string_view station, std::string_view name, RecipeResult result,
                             std::string_view reason, journal::Time time) {
  const char* word = result == RecipeResult::Accepted ? "accepted"
                     : result == RecipeResult::Busy   ? "busy"
                                                      : "refused";
  const nlohmann::json answer = {
      {"station", station},
      {"name", name},
      {"result", word},
      {"reason", reason},
      {"time", journal::IsoTimeUtc(time)},
  };
  return answer.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

IntakeOutcome RefuseRecipe(std::string_view name, std::string reason,
                           const IntakeContext& context) {
  reason = WithoutFolders(std::move(reason), context.coilFolder);
  IntakeOutcome outcome;
  outcome.answer =
      RecipeAnswerJson(context.station, name, RecipeResult::Refused, reason, context.now);
  outcome.event = {context.now, journal::EventKind::Recipe,
                   "Recipe " + std::string(name) + " from the plant refused: " + reason};
  outcome.reason = std::move(reason);
  return outcome;
}

IntakeOutcome RefuseBySize(std::string_view name, std::size_t size, const IntakeContext& context) {
  return RefuseRecipe(name, TooLarge(size, context), context);
}

std::string BusyAnswer(std::string_view name, std::size_t waiting, const IntakeContext& context) {
  return RecipeAnswerJson(context.station, name, RecipeResult::Busy,
                          "the station is still taking " + std::to_string(waiting) +
                              " earlier recipes; send it again later",
                          context.now);
}

std::optional<IntakeOutcome> TakeRecipe(std::string_view name, std::span<const std::byte> payload,
                                        const IntakeContext& context) {
  if (payload.empty()) return std::nullopt;
  std::string title;
  if (Status taken = Take(name, payload, context, title); !taken) {
    return RefuseRecipe(name, taken.Reason(), context);
  }
  IntakeOutcome outcome;
  outcome.accepted = true;
  outcome.savedAs = title;
  outcome.answer = RecipeAnswerJson(context.station, name, RecipeResult::Accepted, "", context.now);
  outcome.event = {context.now, journal::EventKind::Recipe,
                   "Recipe " + title + " received from the plant"};
  return outcome;
}

}  // namespace windrel::plant
