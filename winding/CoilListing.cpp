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

std::vector<std::string> ListCoilNames(const std::string& folder, std::string& error) {
  error.clear();
  std::vector<std::string> names;
  const std::string_view extension = RECIPE_FILE_EXTENSION;
  std::error_code ec;
  fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
  for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    const std::string file = it->path().filename().string();
    if (file.size() <= extension.size() || !file.ends_with(extension)) continue;
    std::string title = file.substr(0, file.size() - extension.size());
    if (!CheckCoilName(title).empty()) continue;
    names.push_back(std::move(title));
  }
  if (ec) {
    error = "cannot list the coil folder " + folder + ": " + ec.message();
    return {};
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return CoilNameLess(a, b); });
  return names;
}

int FindCoilName(const std::vector<std::string>& names, const std::string& name) {
  const auto found = std::find_if(names.begin(), names.end(), [&](const std::string& entry) {
    return SameCoilName(entry, name);
  });
  return found == names.end() ? -1 : static_cast<int>(found - names.begin());
}

int InsertCoilName(std::vector<std::string>& names, const std::string& name) {
  const auto place = std::upper_bound(
      names.begin(), names.end(), name,
      [](const std::string& a, const std::string& b) { return CoilNameLess(a, b); });
  const auto index = place - names.begin();
  names.insert(place, name);
  return static_cast<int>(index);
}

SaveCoilPlan PlanSaveCoil(const std::vector<std::string>& names, std::string_view typed) {
  SaveCoilPlan plan;
  std::string name = NormaliseCoilName(typed);
  plan.error = CheckCoilName(name);
  if (!plan.error.empty()) return plan;
  plan.existing_index = FindCoilName(names, name);
  plan.name = plan.existing_index >= 0 ? names[plan.existing_index] : std::move(name);
  return plan;
}

int DeleteCoilFile(const std::string& folder, const std::string& name, std::string& error) {
  error = CheckCoilName(name);
  if (!error.empty()) return 0;
  const std::string path = folder + name + RECIPE_FILE_EXTENSION;
  if (::unlink(path.c_str()) != 0) {
    error = "cannot delete " + path + ": " + std::strerror(errno);
    return 0;
  }
  return 1;
}

}  // namespace windrel
