#include "SettingsTransfer.h"

#include <cstdint>

#include "Associations.h"
#include "ExportFile.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"

namespace windrel {

namespace {

enum class Stored { Found, NoKey, Failed };

// The stored record as LoadSettings reads it: a shorter value fills the front.
Stored ReadStoredAssociations(RegistryStore& store, ControlDataRecord& data, bool& has_data,
                              std::int32_t& talk_delay, std::string& error) {
  data = ControlDataRecord{};
  talk_delay = 0;
  has_data = false;
  RegistryKey key;
  switch (store.OpenKey(SETTINGS_KEY, key)) {
    case KeyStatus::Missing:
      return Stored::NoKey;
    case KeyStatus::Failed:
      error = store.Error();
      return Stored::Failed;
    case KeyStatus::Opened:
      break;
  }
  const QueryResult record = key.Query("CONTROL_DATA", &data, sizeof data);
  const QueryResult delay = key.Query("ComTalkDelay", &talk_delay, sizeof talk_delay);
  if (record.status == QueryStatus::Failed || delay.status == QueryStatus::Failed) {
    error = store.Error();
    return Stored::Failed;
  }
  has_data = record.Ok();
  return Stored::Found;
}

}  // namespace

bool ExportStoredAssociations(RegistryStore& store, const std::string& file, std::string& error) {
  ControlDataRecord data;
  bool has_data = false;
  std::int32_t talk_delay = 0;
  switch (ReadStoredAssociations(store, data, has_data, talk_delay, error)) {
    case Stored::Failed:
      return false;
    case Stored::NoKey:
      error = "the station is not set up (" + store.Path() + " has no settings): nothing to export";
      return false;
    case Stored::Found:
      break;
  }
  if (!has_data) {
    error = "no register associations are stored in " + store.Path() + ": nothing to export";
    return false;
  }
  return WriteExportFile(file, FieldsFromControlData(data, talk_delay), error);
}

bool ImportAssociations(RegistryStore& store, const std::string& file, std::string& error) {
  AssociationFields fields;
  if (!ReadExportFile(file, fields, error)) return false;
  if (fields.TalkDelay < 0 || fields.TalkDelay > TALK_DELAY_MAX) {
    error = file + ": talk delay " + std::to_string(fields.TalkDelay) + " ms is outside 0.." +
            std::to_string(TALK_DELAY_MAX);
    return false;
  }
  if (!CheckAssociations(fields.Addresses)) {
    error = ASSOCIATION_REFUSAL;
    return false;
  }
  // Start from the stored record so that the unused slots 28..39 travel on unchanged.
  ControlDataRecord data;
  bool has_data = false;
  std::int32_t talk_delay = 0;
  if (ReadStoredAssociations(store, data, has_data, talk_delay, error) == Stored::Failed) {
    return false;
  }
  if (!ApplyAssociations(fields, data, talk_delay)) {
    error = ASSOCIATION_REFUSAL;
    return false;
  }
  const RegValue values[] = {RegValue::Binary("CONTROL_DATA", &data, sizeof data),
                             RegValue::Dword("ComTalkDelay", talk_delay)};
  if (!store.WriteGroup(SETTINGS_KEY, values)) {
    error = store.Error();
    return false;
  }
  return true;
}

}  // namespace windrel
