/*
 * Moves the Plant Link dialog's fields into the setup record and stores them. ApplyPlantLinkFields
 * checks the four texts and the interval before writing any member, so a refusal leaves the record
 * unchanged. SavePlantLinkFields first snapshots the six members, then applies, then saves only
 * the named settings, and restores the snapshot if that save fails. The password is handled only
 * after the settings are stored, so its failure comes back with settings_saved already true.
 */
#include "PlantLinkFields.h"

#include <cstring>

#include "PlantSettingCheck.h"
#include "SettingTable.h"
#include "SystemSetup.h"

namespace windrel {

namespace {

// Dereferences the lookup without a check: every name passed here must be in the setting table.
const SettingDescription& Setting(std::string_view name) {
  return *FindSetting(name);
}

// The generic fit check runs first, then the plant-specific one; the first refusal is returned as
// is.
Status CheckText(std::string_view name, std::string_view text) {
  if (Status fits = CheckSettingText(Setting(name), text); !fits) return fits;
  return plant::CheckPlantSetting(name, text);
}

// The six members as they were, to put back when the store refuses them.
struct PlantMembers {
  std::array<std::string, 4> texts;
  std::int32_t recipesIn;
  std::int32_t liveInterval;
};

PlantMembers Members(SystemSetup& setup) {
  return {{SystemSetup::TextOf(setup.PlantBroker), SystemSetup::TextOf(setup.PlantStationId),
           SystemSetup::TextOf(setup.PlantUser), SystemSetup::TextOf(setup.PlantCaFile)},
          setup.PlantRecipesIn,
          setup.PlantLiveInterval};
}

// Texts go back through SetText, whose result is ignored, and the two numbers are written
// directly.
void Restore(const PlantMembers& members, SystemSetup& setup) {
  for (std::size_t i = 0; i < members.texts.size(); ++i) {
    (void)setup.SetText(Setting(PLANT_SETTING_NAMES[i]), members.texts[i]);
  }
  setup.PlantRecipesIn = members.recipesIn;
  setup.PlantLiveInterval = members.liveInterval;
}

}  // namespace

PlantLinkFields PlantFieldsFromSetup(const SystemSetup& setup) {
  PlantLinkFields fields;
  fields.Broker = SystemSetup::TextOf(setup.PlantBroker);
  fields.StationId = SystemSetup::TextOf(setup.PlantStationId);
  fields.User = SystemSetup::TextOf(setup.PlantUser);
  fields.CaFile = SystemSetup::TextOf(setup.PlantCaFile);
  // Any non-zero stored value shows as checked.
  fields.RecipesIn = setup.PlantRecipesIn != 0;
  fields.LiveInterval = std::to_string(setup.PlantLiveInterval);
  return fields;
}

Status ApplyPlantLinkFields(const PlantLinkFields& fields, SystemSetup& setup) {
  const std::array<const std::string*, 4> texts = {&fields.Broker, &fields.StationId, &fields.User,
                                                   &fields.CaFile};
  // Only the four text settings are checked in this loop; PlantRecipesIn is a bool and
  // PlantLiveInterval is checked below as a number.
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (Status checked = CheckText(PLANT_SETTING_NAMES[i], *texts[i]); !checked) return checked;
  }
  double interval = 0.0;
  if (Status checked =
          CheckSettingField(Setting("PlantLiveInterval"), fields.LiveInterval, interval);
      !checked) {
    return checked;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Checked above to fit, so this cannot be refused.
    (void)setup.SetText(Setting(PLANT_SETTING_NAMES[i]), *texts[i]);
  }
  setup.PlantRecipesIn = fields.RecipesIn ? 1 : 0;
  // A checked value with a fraction would be truncated toward zero here.
  setup.PlantLiveInterval = static_cast<std::int32_t>(interval);
  return Status::Ok();
}

Status SavePlantLinkFields(const PlantLinkFields& fields, SystemSetup& setup,
                           const PlantPassword& password, journal::JournalSink& journal,
                           bool& settings_saved) {
  settings_saved = false;
  const PlantMembers before = Members(setup);
  if (Status applied = ApplyPlantLinkFields(fields, setup); !applied) return applied;
  if (Status saved = setup.SaveNamedSettings(PLANT_SETTING_NAMES); !saved) {
    Restore(before, setup);
    return saved.Context("the plant link settings could not be saved");
  }
  settings_saved = true;
  std::string text = PLANT_SETTINGS_SAVED_TEXT;
  Status stored;
  // ClearPassword wins over a typed password; with neither, the password is left alone and the
  // journal text names no password change.
  if (fields.ClearPassword) {
    stored = password.Clear();
    if (stored) text += PLANT_PASSWORD_CLEARED_TEXT;
  } else if (!fields.Password.empty()) {
    stored = password.Set(fields.Password);
    if (stored) text += PLANT_PASSWORD_CHANGED_TEXT;
  }
  // Posted once the settings are stored, even when the password step failed; the text then names
  // no password change.
  journal.Post(journal::Event{journal::Clock::now(), journal::EventKind::Settings, text, 0});
  return stored.Context("the plant link settings are saved, but not the plant password");
}

}  // namespace windrel
