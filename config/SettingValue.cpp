#include "SettingValue.h"

#include <bit>
#include <cmath>
#include <cstdint>

#include "CNumber.h"
#include "LittleEndian.h"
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
    if (!ParseWholeInteger(text, parsed)) {
      return Status::Failure(name + ": \"" + std::string(text) + "\" is not a whole number");
    }
    if (Status fits = CheckSettingValue(setting, static_cast<double>(parsed)); !fits) return fits;
    value = RegValue::Dword(name, static_cast<std::int32_t>(parsed));
    return Status::Ok();
  }
  double parsed = 0;
  if (!ParseWholeNumber(text, parsed)) {
    return Status::Failure(name + ": \"" + std::string(text) + "\" is not a number");
  }
  if (Status fits = CheckSettingValue(setting, parsed); !fits) return fits;
  const FourBytes bytes = ToLittleEndian(std::bit_cast<std::uint32_t>(ToFloat32(parsed)));
  value = RegValue::Binary(name, bytes.data(), bytes.size());
  return Status::Ok();
}

Status ParsePath(const SettingDescription& setting, std::string_view text, RegValue& value) {
  const std::string name = setting.name;
  std::string path(text);
  if (path.empty()) return Status::Failure(name + ": the folder must not be empty");
  if (path.find('\0') != std::string::npos) {
    return Status::Failure(name + ": the folder must not contain a NUL character");
  }
  if (path.back() != '/') path += '/';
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
    return Status::Failure("unknown setting \"" + std::string(name) + "\"; one of " +
                           SettingNames(false));
  }
  switch (setting->kind) {
    case SettingKind::Float32:
    case SettingKind::Int32:
      return ParseNumber(*setting, text, value);
    case SettingKind::Text:
      return ParsePath(*setting, text, value);
    case SettingKind::Record:
      break;
  }
  return Status::Failure(std::string(setting->name) +
                         " is set with \"settings import\", not one value at a time");
}

}  // namespace windrel
