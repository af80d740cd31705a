// Every stored setting described once: its value name, how it is stored, the member of the
// settings record that holds it, the values it may take and its help text. The store, the
// settings report, windrelctl and the administrator dialogs all read this table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Status.h"

namespace windrel {

class SystemSetup;

enum class SettingKind {
  Float32,  // REG_BINARY, the float's four bytes
  Int32,    // REG_DWORD
  Text,     // REG_SZ with its terminating NUL; may be empty
  Folder,   // REG_SZ with its terminating NUL; a folder, never empty, ending in "/"
  Record,   // REG_BINARY, the record's bytes
};

struct SettingDescription {
  const char* name;  // the registry value's name, which is also the member's
  SettingKind kind;
  std::uint32_t type;  // the registry type it is written with
  std::size_t size;    // the member's size: the most bytes a read takes
  // The member it is read into and written from.
  void* (*member)(SystemSetup& setup);
  // The values an administrator may give it (Float32 and Int32 only).
  double min;
  double max;
  const char* help;  // what it means, with its unit; SettingHelp adds the range
};

// The values in the order they are read and written.
extern const std::array<SettingDescription, 27> SETTINGS;

// The setting of that name (exact spelling), or nullptr.
const SettingDescription* FindSetting(std::string_view name);

// "TraverseMinPos, TraverseMaxPos, ..." for messages and help texts.
std::string SettingNames(bool with_record);

// The help text with the values the setting may take: "talk delay of the drive link in
// milliseconds, 0 to 2000".
std::string SettingHelp(const SettingDescription& setting);

// A number's range check: `value` within min..max of the setting. The reason names the setting.
Status CheckSettingValue(const SettingDescription& setting, double value);

// The System Admin dialog's check of a limit field's text, as "Save and Apply" makes it: the text
// must not be empty, and its leading number, read as atof (Float32) or atoi (Int32) reads it (no
// number gives 0), must lie in the setting's range. `value` gets that number; the dialog rounds
// it to the member's type.
Status CheckSettingField(const SettingDescription& setting, std::string_view text, double& value);

// A Text setting's check: the text fits the member with its NUL and holds no control character
// (a line break or an escape in a name or a path is a paste gone wrong, never meant). What the
// text means (a broker's URL, a station's id) is checked by the part that uses it. The reason
// names the setting.
Status CheckSettingText(const SettingDescription& setting, std::string_view text);

}  // namespace windrel
