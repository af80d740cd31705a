// Where the export folder chooser of the Production and Trends views starts: the folder the
// operator last exported to while the station runs, as long as it is still there (a stick may
// have been pulled out since), else the station user's home folder. The station keeps no
// export folder in its settings, and the coil folder is for recipes, not for lists. Plain C++:
// the window owns one and lends it to the views it opens.
#pragma once

#include <string>
#include <utility>

namespace windrel {

class ExportFolders {
 public:
  explicit ExportFolders(std::string homeFolder) : home_(std::move(homeFolder)) {}

  std::string StartFolder() const;
  // An export was written into `folder`.
  void Used(const std::string& folder) { lastUsed_ = folder; }

 private:
  std::string home_;
  std::string lastUsed_;
};

}  // namespace windrel
