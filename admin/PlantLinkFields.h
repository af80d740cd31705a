// What the Plant Link dialog shows and how its "Save" takes it over, without widgets: the six
// plant link settings and the plant password, checked as `windrelctl settings set` checks them,
// saved at once (they take effect when the link restarts, not at the station's next start) and
// journaled without the password.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "JournalSink.h"
#include "PlantPassword.h"
#include "Status.h"

namespace windrel {

class SystemSetup;

inline constexpr const char* PLANT_LINK_CAPTION = "Plant Link";
// What the journal says of a save; the password is told as changed or cleared, never shown.
inline constexpr const char* PLANT_SETTINGS_SAVED_TEXT = "Plant link settings saved";
inline constexpr const char* PLANT_PASSWORD_CHANGED_TEXT = ", plant password changed";
inline constexpr const char* PLANT_PASSWORD_CLEARED_TEXT = ", plant password cleared";

// The settings the dialog edits, in the order its fields are checked.
inline constexpr std::array<std::string_view, 6> PLANT_SETTING_NAMES = {
    "PlantBroker", "PlantStationId", "PlantUser",
    "PlantCaFile", "PlantRecipesIn", "PlantLiveInterval"};

struct PlantLinkFields {
  std::string Broker;
  std::string StationId;
  std::string User;
  std::string CaFile;
  bool RecipesIn = false;
  std::string LiveInterval;  // as typed; its leading number counts, as in the limit fields
  // A new password; empty keeps the stored one, unless ClearPassword says to remove it.
  std::string Password;
  bool ClearPassword = false;
};

// The fields as the dialog opens; the password field starts empty (the stored one is kept).
PlantLinkFields PlantFieldsFromSetup(const SystemSetup& setup);

// Checks every field, the broker's URL and the station's id as the link reads them. The first
// refusal is returned, naming the setting, and nothing changes; otherwise `setup` takes the
// values.
Status ApplyPlantLinkFields(const PlantLinkFields& fields, SystemSetup& setup);

// "Save": applies the fields, stores the six settings (only them, in one transaction) and then
// the password (`password` is the file beside the store), and journals a Settings event. When
// the settings cannot be stored the record goes back to what it was, and neither they nor the
// password change. `settings_saved` tells whether the six settings were stored, which they can
// be while the password that follows them fails.
Status SavePlantLinkFields(const PlantLinkFields& fields, SystemSetup& setup,
                           const PlantPassword& password, journal::JournalSink& journal,
                           bool& settings_saved);

}  // namespace windrel
