/*
 * Lists the coil folder as sorted coil names, finds and inserts names in that order, plans a save
 * under a typed name and deletes a coil's file. ListCoilNames leaves `names` in CoilNameLess
 * order, and InsertCoilName depends on that order to find its place. FindCoilName and PlanSaveCoil
 * match names without regard to letter case, so a typed name reuses the spelling already listed.
 */
#include "CoilListing.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "CoilName.h"
#include "CoilRecipe.h"

namespace windrel {

namespace fs = std::filesystem;

Status ListCoilNames(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  const std::string_view extension = RECIPE_FILE_EXTENSION;
  std::error_code ec;
  // An empty folder lists the working directory. The error_code overloads report failure in `ec`
  // instead of throwing.
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  // The loop ends at the first failure, whether in opening the folder or in advancing to the next
  // entry.
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    // An entry whose type cannot be read is skipped, as a directory would be.
    if (!it->is_regular_file(type_ec)) continue;
    const std::string file = it->path().filename().string();
    // The `<=` refuses a file named only ".krm", which would leave an empty title. ends_with is
    // case-sensitive, so "A.KRM" is not listed.
    if (file.size() <= extension.size() || !file.ends_with(extension)) continue;
    std::string title = file.substr(0, file.size() - extension.size());
    if (!CheckCoilName(title)) continue;
    names.push_back(std::move(title));
  }
  if (ec) {
    // A partly read listing is dropped, so `names` is empty on failure.
    names.clear();
    return Status::Failure("cannot list the coil folder " + folder + ": " + ec.message());
  }
  // Example: "beta", "alpha", "Alpha" sort to "Alpha", "alpha", "beta".
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CoilNameLess(a, b); });
  return Status::Ok();
}

int FindCoilName(const std::vector<std::string>& names, const std::string& name) {
  const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& entry) {
    return SameCoilName(entry, name);
  });
  // The first case-insensitive match in vector order wins.
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

int InsertCoilName(std::vector<std::string>& names, const std::string& name) {
  // upper_bound puts the name after any entry equal to it. Because CoilNameLess breaks case ties
  // by bytes, only an exact duplicate counts as equal. `names` must already be sorted.
  const auto place = std::upper_bound(
      names.begin(), names.end(), name,
      [](const std::string& a, const std::string& b) { return CoilNameLess(a, b); });
  // The index is taken before insert, which invalidates `place`.
  const auto index = place - names.begin();
  names.insert(place, name);
  return static_cast<int>(index);
}

Status PlanSaveCoil(const std::vector<std::string>& names, std::string_view typed,
                    SaveCoilPlan& plan) {
  // Normalised first, so the check sees the name as it would be stored.
  std::string name = NormaliseCoilName(typed);
  if (Status usable = CheckCoilName(name); !usable) return usable;
  plan.existingIndex = FindCoilName(names, name);
  // Example: typed "coil7" becomes "Coil7", which matches a listed "COIL7", so the plan saves
  // under "COIL7". `plan` is only written after the check has passed.
  plan.name = plan.existingIndex >= 0 ? names[plan.existingIndex] : std::move(name);
  return Status::Ok();
}

Status DeleteCoilFile(const std::string& folder, const std::string& name) {
  if (Status usable = CheckCoilName(name); !usable) return usable;
  // Plain concatenation, so `folder` must end in a separator.
  const std::string path = folder + name + RECIPE_FILE_EXTENSION;
  if (::unlink(path.c_str()) != 0) {
    return Status::Failure("cannot delete " + path + ": " + std::strerror(errno));
  }
  return Status::Ok();
}

}  // namespace windrel
