// The coil folder as the coil drop-down shows it, and removal of a coil's file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Status.h"

namespace windrel {

// Titles (file names without ".krm") of the regular files in `folder` whose names end in
// ".krm", in drop-down order. Names no coil could be loaded by are left out. A folder that
// cannot be read fails and leaves `names` empty.
Status ListCoilNames(const std::string& folder, std::vector<std::string>& names);

// Index of `name` in `names`, ignoring letter case, or -1.
int FindCoilName(const std::vector<std::string>& names, const std::string& name);

// Inserts `name` at its place in the drop-down order and returns its index.
int InsertCoilName(std::vector<std::string>& names, const std::string& name);

// What Save Coil does with the name the operator typed.
struct SaveCoilPlan {
  std::string name;        // the file's title to save under
  int existingIndex = -1;  // the listed entry it overwrites, or -1 for a new entry
};

// Normalises the typed name and looks it up. An entry that differs only in letter case is the
// one overwritten, under its listed name, so that no second file differing only in case
// appears beside it. Asking for the overwrite confirmation is up to the caller. A name that
// cannot be saved is refused, and `plan` is then left as it was.
Status PlanSaveCoil(const std::vector<std::string>& names, std::string_view typed,
                    SaveCoilPlan& plan);

// Deletes folder + name + ".krm" and nothing else. `folder` ends in a path separator, as the
// coil folder setting does.
Status DeleteCoilFile(const std::string& folder, const std::string& name);

}  // namespace windrel
