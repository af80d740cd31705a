/*
 * Turns one setting given as text, as windrelctl passes it, into the registry value it is stored
 * as, and writes a group of such values. ParseSetting looks the name up in the setting table and
 * routes it by kind: numbers to ParseNumber, folders to ParsePath and texts through
 * CheckSettingText, while the record is refused here. StoreSettingValues writes the changes alone
 * into an existing settings key. When the key is missing it builds the not-set-up record, lays the
 * changes over it, makes the coil folder and writes every value.
 */
#include "SettingValue.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "CNumber.h"
#include "CoilFolder.h"
#include "LittleEndian.h"
#include "QuotedText.h"
#include "RegistryKeys.h"
#include "SettingTable.h"
#include "SystemSetup.h"

namespace windrel {

namespace {

// The text must be one number as a whole; the setting then checks it as the System Admin
// dialog checks its fields.
Status ParseNumber(const SettingDescription& setting, std::string_view text, RegValue& value) {
  const std::string name = setting.name;
  if (setting.kind == SettingKind::Int32) {
    std::int64_t parsed = 0;
    // The whole text must parse, and it is held in 64 bits so that the range check runs on the
    // number before it is narrowed to 32 bits at the Dword below.
    if (!ParseWholeInteger(text, parsed)) {
      return Status::Failure(name + ": " + QuotedText(text) + " is not a whole number");
    }
    if (Status fits = CheckSettingValue(setting, static_cast<double>(parsed)); !fits) return fits;
    value = RegValue::Dword(name, static_cast<std::int32_t>(parsed));
    return Status::Ok();
  }
  double parsed = 0;
  if (!ParseWholeNumber(text, parsed)) {
    return Status::Failure(name + ": " + QuotedText(text) + " is not a number");
  }
  if (Status fits = CheckSettingValue(setting, parsed); !fits) return fits;
  // The range is checked on the double, before it is rounded to a float; the float's bits are then
  // laid out little-endian as four bytes, the Float32 REG_BINARY form.
  const FourBytes bytes = ToLittleEndian(std::bit_cast<std::uint32_t>(ToFloat32(parsed)));
  value = RegValue::Binary(name, bytes.data(), bytes.size());
  return Status::Ok();
}

Status ParsePath(const SettingDescription& setting, std::string_view text, RegValue& value) {
  const std::string name = setting.name;
  // A copy, so that the closing slash can be appended.
  std::string path(text);
  if (path.empty()) return Status::Failure(name + ": the folder must not be empty");
  // A NUL inside would end the stored REG_SZ text early.
  if (path.find('\0') != std::string::npos) {
    return Status::Failure(name + ": the folder must not contain a NUL character");
  }
  // "C:/coils" becomes "C:/coils/"; the size check that follows counts the added slash.
  if (path.back() != '/') path += '/';
  // The member must keep room for the terminating NUL: with a size of 64, at most 63 characters
  // fit.
  if (path.size() >= setting.size) {
    return Status::Failure(name + ": the folder has " + std::to_string(path.size()) +
                           " characters, at most " + std::to_string(setting.size - 1) + " fit");
  }
  value = RegValue::Text(name, path);
  return Status::Ok();
}

}  // namespace

Status ParseSetting(std::string_view name, std::string_view text, RegValue& value) {
  const SettingDescription* setting = FindSetting(name);
  if (!setting) {
    return Status::Failure("unknown setting " + QuotedText(name) + "; one of " +
                           SettingNames(false));
  }
  switch (setting->kind) {
    case SettingKind::Float32:
    case SettingKind::Int32:
      return ParseNumber(*setting, text, value);
    case SettingKind::Folder:
      return ParsePath(*setting, text, value);
    case SettingKind::Text:
      if (Status checked = CheckSettingText(*setting, text); !checked) return checked;
      // The text is stored exactly as given once the size and control-character check has passed.
      value = RegValue::Text(setting->name, text);
      return Status::Ok();
    // A Record leaves the switch and falls through to the failure that follows it.
    case SettingKind::Record:
      break;
  }
  return Status::Failure(std::string(setting->name) +
                         " is set with \"settings import\", not one value at a time");
}

Status StoreSettingValues(RegistryStore& store, std::span<const RegValue> changes,
                          bool& whole_record) {
  whole_record = false;
  RegistryKey key;
  // Only a failure to open is returned; a key that is merely absent comes back not open and takes
  // the not-set-up path.
  if (Status opened = store.OpenKey(SETTINGS_KEY, key); !opened) return opened;
  // A set-up station gets only the changed values.
  if (key.IsOpen()) return store.WriteGroup(SETTINGS_KEY, changes);

  // What the station itself would save on its first "Save and Apply".
  SystemSetup record(&store);
  record.SetNotSetUpDefaults();
  SetDefaultNames(record.ControlData);
  std::vector<RegValue> values = record.StoredValues();
  // Each change replaces the value of the same name; a change whose name matches no stored value
  // is dropped.
  for (const RegValue& change : changes) {
    for (RegValue& value : values) {
      if (value.name == change.name) value = change;
    }
  }
  // The record's own folder holds unless a SaveCoilPath change is given. Its data ends in the NUL,
  // so size - 1 leaves it out, and the emptiness check keeps that subtraction from wrapping.
  std::string folder = record.CoilPathText();
  for (const RegValue& value : values) {
    if (value.name == "SaveCoilPath" && !value.data.empty()) {
      folder.assign(reinterpret_cast<const char*>(value.data.data()), value.data.size() - 1);
    }
  }
  // The folder is made before anything is written; if that fails, nothing is stored and
  // whole_record stays false.
  if (Status made = CreateDefaultCoilFolder(folder, store.Path()); !made) return made;
  whole_record = true;
  return store.WriteGroup(SETTINGS_KEY, values);
}

}  // namespace windrel
