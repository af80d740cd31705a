// The password the station logs in to the plant's broker with. Unlike the administrator and exit
// passwords it cannot be a hash: the station sends it to the broker as it is. So it lives in a
// file of its own beside the settings store, readable by the station's user alone (mode 0600),
// and is never shown, logged or journaled.
#pragma once

#include <string>
#include <string_view>

#include "Status.h"

namespace windrel {

inline constexpr const char* PLANT_PASSWORD_FILE_NAME = "plant-password";
// The longest password MQTT carries.
inline constexpr std::size_t PLANT_PASSWORD_MAX_SIZE = 65535;

enum class PlantPasswordState { NotSet, Set };

class PlantPassword {
 public:
  explicit PlantPassword(std::string path) : path_(std::move(path)) {}
  // The file beside the settings store at `store_path`.
  static PlantPassword BesideStore(const std::string& store_path);

  const std::string& Path() const { return path_; }

  // Stores `word` whole (replacing the file in one step, mode 0600 from its first byte); an empty
  // word clears it. Written by root, the file goes to the owner of its folder, the station's
  // user. A word with a NUL or a line break, or longer than MQTT carries, is refused and nothing
  // changes; the reason never quotes the word.
  Status Set(std::string_view word) const;
  // Removes the file; no file is no failure.
  Status Clear() const;
  // `word` gets the password, empty when none is stored. A file others could read is made
  // private again (when the reader owns it) and read all the same: the station keeps its link.
  Status Read(std::string& word) const;
  Status State(PlantPasswordState& state) const;

 private:
  std::string path_;
};

// "set" or "not set", as `settings show` tells it.
const char* PlantPasswordStateText(PlantPasswordState state);

}  // namespace windrel
