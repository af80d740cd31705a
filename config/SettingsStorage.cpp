// LoadSettings and SaveSettings: the record against the settings key, value by value as the
// setting table describes them.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "CoilFolder.h"
#include "LittleEndian.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "SettingTable.h"
#include "SystemSetup.h"

namespace windrel {

namespace {

// The record keeps its figures native; the store holds them little-endian.
Status ReadFourBytes(const RegistryKey& key, const char* name, void* member) {
  // The member's current bits go into the query and are copied back afterwards, whatever the query
  // returned.
  std::uint32_t bits;
  std::memcpy(&bits, member, sizeof bits);
  QueryResult result;
  const Status read = key.QueryFourBytes(name, bits, result);
  std::memcpy(member, &bits, sizeof bits);
  return read;
}

// The member's native bits become little-endian bytes; the table's type then replaces the binary
// type, so an Int32 is written as REG_DWORD.
RegValue FourByteValue(const char* name, std::uint32_t type, const void* member) {
  std::uint32_t bits;
  std::memcpy(&bits, member, sizeof bits);
  const FourBytes bytes = ToLittleEndian(bits);
  RegValue value = RegValue::Binary(name, bytes.data(), bytes.size());
  value.type = type;
  return value;
}

}  // namespace

Status SystemSetup::ReadSetting(const RegistryKey& key, const SettingDescription& setting) {
  void* member = setting.member(*this);
  switch (setting.kind) {
    case SettingKind::Float32:
    case SettingKind::Int32:
      return ReadFourBytes(key, setting.name, member);
    case SettingKind::Text:
    case SettingKind::Folder: {
      // The buffer is the member's size, so a longer stored text is cut to fit.
      std::vector<char> text(setting.size);
      QueryResult read;
      if (Status queried = key.Query(setting.name, text.data(), text.size(), read); !queried) {
        return queried;
      }
      if (read.Read()) {
        // The text ends at its first NUL or with the value, whichever comes first.
        const std::size_t length = std::min(read.size, setting.size - 1);
        const auto* nul = static_cast<const char*>(std::memchr(text.data(), '\0', length));
        const std::size_t end = nul ? static_cast<std::size_t>(nul - text.data()) : length;
        (void)SetText(setting, std::string_view(text.data(), end));
      }
      return Status::Ok();
    }
    case SettingKind::Record: {
      QueryResult read;
      const Status queried = key.Query(setting.name, member, setting.size, read);
      // ControlDataLoaded follows whether the record was read, even when the query reported a
      // failure.
      ControlDataLoaded = read.Read() ? 1 : 0;
      return queried;
    }
  }
  return Status::Ok();
}

void SystemSetup::LoadSettings() {
  RegistryStore& store = Store();
  RegistryKey key;
  const Status opened = store.OpenKey(SETTINGS_KEY, key);
  error_.clear();
  if (key.IsOpen()) {
    // The station counts as set up as soon as the key exists, even if some values fail to read.
    SetupDone = 1;
    // Every value is tried; the first failure is the one reported.
    Status all_read;
    for (const SettingDescription& setting : SETTINGS) {
      Status read = ReadSetting(key, setting);
      // Once all_read holds a failure it keeps it; the remaining settings are still read.
      if (all_read) all_read = std::move(read);
    }
    if (!all_read) {
      error_ = all_read.Reason();
      Show("Some settings could not be read and keep their previous values: " + error_);
    }
    return;
  }

  // Reached both when the key is absent and when it could not be opened.
  SetNotSetUpDefaults();
  if (!opened) {
    // The file is left as it is for the maintainer; saving will be refused with this reason.
    error_ = opened.Reason();
    Show("The settings could not be read, so the station starts as not set up: " + error_);
  }
  Show(NOT_SET_UP_NOTICE);
}

void SystemSetup::SetNotSetUpDefaults() {
  SetupDone = 0;
  // The default folder lies beside the store; if it does not fit the member with its NUL, an empty
  // text is set.
  const std::string folder = DefaultCoilFolder(Store().Path());
  (void)SetSaveCoilPath(folder.size() < SAVE_COIL_PATH_SIZE ? folder : std::string());
  DebugState = 0;
  MultithreadState = 1;
  ComPortSetting = 1;
  ComTalkDelay = 0;
  JournalDays = JOURNAL_DAYS_DEFAULT;
  TrendDays = TREND_DAYS_DEFAULT;
  for (char* text : {PlantBroker, PlantStationId, PlantUser, PlantCaFile}) text[0] = '\0';
  PlantRecipesIn = 0;
  PlantLiveInterval = PLANT_LIVE_INTERVAL_DEFAULT;
  PlantResendSeconds = PLANT_RESEND_SECONDS_DEFAULT;
  PlantRecipeMaxBytes = PLANT_RECIPE_MAX_BYTES_DEFAULT;
  OperatorLogin = 0;
  OperatorIdleMinutes = OPERATOR_IDLE_MINUTES_DEFAULT;
  for (char* text : {PlantManufacturer, PlantSerialNumber, PlantModel}) text[0] = '\0';
  PlantLocation[0] = '\0';
  PlantYear = 0;
}

// One value per table entry, in table order, each in the form and type the table gives it.
std::vector<RegValue> SystemSetup::StoredValues() {
  std::vector<RegValue> values;
  for (const SettingDescription& setting : SETTINGS) {
    const void* member = setting.member(*this);
    switch (setting.kind) {
      case SettingKind::Float32:
      case SettingKind::Int32:
        values.push_back(FourByteValue(setting.name, setting.type, member));
        break;
      case SettingKind::Text:
      case SettingKind::Folder:
        values.push_back(
            RegValue::Text(setting.name, TextOf(static_cast<const char*>(member), setting.size)));
        break;
      case SettingKind::Record:
        values.push_back(RegValue::Binary(setting.name, member, setting.size));
        break;
    }
  }
  return values;
}

int SystemSetup::SaveSettings() {
  // The coil folder is made before the write; a failure of either ends up in error_.
  Status saved = CreateDefaultCoilFolder(CoilPathText(), Store().Path());
  if (saved) saved = Store().WriteGroup(SETTINGS_KEY, StoredValues());
  error_ = saved.Reason();
  return saved ? 1 : 0;
}

Status SystemSetup::SaveNamedSettings(std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    // Every name is checked before anything is written, so one unknown name writes nothing.
    if (!FindSetting(name)) return Status::Failure("no setting is named " + std::string(name));
  }
  RegistryKey key;
  if (Status opened = Store().OpenKey(SETTINGS_KEY, key); !opened) return opened;
  // A station without a settings key saves its whole record instead of only the named values.
  if (!key.IsOpen()) return SaveSettings() ? Status::Ok() : Status::Failure(error_);
  std::vector<RegValue> values = StoredValues();
  // Only the named values are kept; naming one twice still writes it once.
  std::erase_if(values, [&](const RegValue& value) {
    return std::find(names.begin(), names.end(), value.name) == names.end();
  });
  return Store().WriteGroup(SETTINGS_KEY, values);
}

}  // namespace windrel
