/*
 * Moves the associations record and the talk delay between the registry store and an export file.
 * ReadStoredAssociations reads both values from the settings key and serves both directions.
 * Export refuses a store without a settings key or without a stored record. Import checks the
 * file's talk delay and associations before touching the store, lays the file over the stored
 * record and hands both values to StoreSettingValues.
 */
#include "SettingsTransfer.h"

#include <cstdint>

#include "Associations.h"
#include "ExportFile.h"
#include "RegistryKeys.h"
#include "RegistryStore.h"
#include "SettingValue.h"

namespace windrel {

namespace {

// The stored record as LoadSettings reads it: a shorter value fills the front. `found` is false
// when the station has no settings key.
Status ReadStoredAssociations(RegistryStore& store, ControlDataRecord& data, bool& found,
                              bool& has_data, std::int32_t& talk_delay) {
  // Zeroed first, so a missing key or a shorter stored value leaves zeros behind.
  data = ControlDataRecord{};
  talk_delay = 0;
  has_data = false;
  RegistryKey key;
  const Status opened = store.OpenKey(SETTINGS_KEY, key);
  found = key.IsOpen();
  // With no open key, the open's own status is returned and found stays false.
  if (!found) return opened;
  QueryResult record;
  if (Status read = key.Query("CONTROL_DATA", &data, sizeof data, record); !read) return read;
  has_data = record.Read();
  // The bits start at 0, so a ComTalkDelay the key does not hold reads as 0.
  auto delay_bits = static_cast<std::uint32_t>(talk_delay);
  QueryResult delay;
  if (Status read = key.QueryFourBytes("ComTalkDelay", delay_bits, delay); !read) return read;
  talk_delay = static_cast<std::int32_t>(delay_bits);
  return Status::Ok();
}

}  // namespace

Status ExportStoredAssociations(RegistryStore& store, const std::string& file) {
  ControlDataRecord data;
  bool found = false, has_data = false;
  std::int32_t talk_delay = 0;
  if (Status read = ReadStoredAssociations(store, data, found, has_data, talk_delay); !read) {
    return read;
  }
  if (!found) {
    return Status::Failure("the station is not set up (" + store.Path() +
                           " has no settings): nothing to export");
  }
  // The key exists, but it holds no CONTROL_DATA value.
  if (!has_data) {
    return Status::Failure("no register associations are stored in " + store.Path() +
                           ": nothing to export");
  }
  return WriteExportFile(file, FieldsFromControlData(data, talk_delay));
}

Status ImportAssociations(RegistryStore& store, const std::string& file, bool& whole_record) {
  whole_record = false;
  AssociationFields fields;
  if (Status read = ReadExportFile(file, fields); !read) return read;
  // The file is checked before the store is read, so a refused file leaves the store unchanged.
  if (fields.TalkDelay < 0 || fields.TalkDelay > TALK_DELAY_MAX) {
    return Status::Failure(file + ": talk delay " + std::to_string(fields.TalkDelay) +
                           " ms is outside 0.." + std::to_string(TALK_DELAY_MAX));
  }
  if (Status checked = CheckAssociations(fields.Addresses); !checked) return checked;
  // Start from the stored record so that the unused slots 28..39 travel on unchanged.
  ControlDataRecord data;
  bool found = false, has_data = false;
  std::int32_t talk_delay = 0;
  if (Status read = ReadStoredAssociations(store, data, found, has_data, talk_delay); !read) {
    return read;
  }
  // The file's fields are written over the stored record, and the talk delay is set from the file.
  if (Status applied = ApplyAssociations(fields, data, talk_delay); !applied) return applied;
  // Both values are handed over together, so they are written in one transaction.
  const RegValue values[] = {RegValue::Binary("CONTROL_DATA", &data, sizeof data),
                             RegValue::Dword("ComTalkDelay", talk_delay)};
  return StoreSettingValues(store, values, whole_record);
}

}  // namespace windrel
