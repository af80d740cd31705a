/*
 * Describes the station's settings as one fixed table and answers questions about it: lookup by
 * exact name, the list of names, help text with limits, and checks of a number or text before it
 * is stored. Each entry couples the value's name, kind, registry type and byte size with a
 * function that points into a SystemSetup at the member holding it, plus the allowed numeric
 * range. The checks only report a Status; they write to neither a SystemSetup nor the registry.
 */
#include "SettingTable.h"

#include <cmath>
#include <limits>

#include "CNumber.h"
#include "Limits.h"
#include "RegistryStore.h"
#include "SystemSetup.h"

namespace windrel {

namespace {

// Used as an Int32 maximum that means no upper limit: SettingHelp and CheckSettingValue then say
// "N or more" instead of a range.
constexpr double INT32_MAX_VALUE = std::numeric_limits<std::int32_t>::max();
// A limit must stay a finite float when it is stored.
constexpr double FLOAT_MAX_VALUE = std::numeric_limits<float>::max();

// The text of a whole-numbered bound, without decimals.
std::string BoundText(double bound) {
  // Truncates toward zero through long long, so 2147483647.0 prints as "2147483647" with no
  // decimals.
  return std::to_string(static_cast<long long>(bound));
}

}  // namespace

// The size counts the member's bytes: for Text and Folder it includes the closing NUL, which is
// why help and CheckSettingText allow size - 1 characters. Min and max are an inclusive range for
// Float32 and Int32; the 0.0 pairs on the other kinds are used by neither SettingHelp nor
// CheckSettingField. The accessor returns the member's address (an array's first element for
// text), so one SystemSetup can be read or filled by name. Table order is the order SettingNames
// lists.
const std::array<SettingDescription, 27> SETTINGS = {{
    {"TraverseMinPos", SettingKind::Float32, REG_BINARY, sizeof(float),
     [](SystemSetup& s) -> void* { return &s.TraverseMinPos; }, 0.0, FLOAT_MAX_VALUE,
     "smallest allowed traverse position in inches"},
    {"TraverseMaxPos", SettingKind::Float32, REG_BINARY, sizeof(float),
     [](SystemSetup& s) -> void* { return &s.TraverseMaxPos; }, 0.0, FLOAT_MAX_VALUE,
     "largest allowed traverse position in inches"},
    {"MaxNumCoils", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.MaxNumCoils; }, 0.0, RECIPE_CAPACITY,
     "number of coils the machine handles"},
    {"MaxTension", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.MaxTension; }, 0.0, INT32_MAX_VALUE,
     "largest allowed wire tension in PSI"},
    {"SaveCoilPath", SettingKind::Folder, REG_SZ, SAVE_COIL_PATH_SIZE,
     [](SystemSetup& s) -> void* { return s.SaveCoilPath; }, 0.0, 0.0,
     "folder of the recipe files; a \"/\" is added when missing"},
    {"CONTROL_DATA", SettingKind::Record, REG_BINARY, sizeof(ControlDataRecord),
     [](SystemSetup& s) -> void* { return &s.ControlData; }, 0.0, 0.0,
     "control names and drive parameter addresses, set with \"settings import\""},
    {"DebugState", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.DebugState; }, 0.0, 1.0,
     "1 = debug event log on, 0 = off"},
    {"MultithreadState", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.MultithreadState; }, 0.0, 1.0,
     "1 = drive commands run on worker threads, 0 = on the window's thread"},
    {"ComPortSetting", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.ComPortSetting; }, 1.0, 4.0,
     "the COM port, n for COMn"},
    {"ComTalkDelay", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.ComTalkDelay; }, 0.0, TALK_DELAY_MAX,
     "talk delay of the drive link in milliseconds"},
    // Added after the others: a store without it keeps the member's default.
    {"JournalDays", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.JournalDays; }, JOURNAL_DAYS_MIN, JOURNAL_DAYS_MAX,
     "days the production journal keeps coils and events"},
    {"TrendDays", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.TrendDays; }, TREND_DAYS_MIN, TREND_DAYS_MAX,
     "days the production journal keeps the samples behind the trends"},
    {"PlantBroker", SettingKind::Text, REG_SZ, PLANT_BROKER_SIZE,
     [](SystemSetup& s) -> void* { return s.PlantBroker; }, 0.0, 0.0,
     "the plant's MQTT broker, mqtt://host[:port] or mqtts://host[:port]; empty = plant link "
     "off"},
    {"PlantStationId", SettingKind::Text, REG_SZ, PLANT_STATION_ID_SIZE,
     [](SystemSetup& s) -> void* { return s.PlantStationId; }, 0.0, 0.0,
     "the station's name in the plant's topics, without /, + or #; empty = the host name"},
    {"PlantUser", SettingKind::Text, REG_SZ, PLANT_USER_SIZE,
     [](SystemSetup& s) -> void* { return s.PlantUser; }, 0.0, 0.0,
     "user name at the broker; empty = no login"},
    {"PlantCaFile", SettingKind::Text, REG_SZ, PLANT_CA_FILE_SIZE,
     [](SystemSetup& s) -> void* { return s.PlantCaFile; }, 0.0, 0.0,
     "PEM file of the CAs an mqtts:// broker is checked against; empty = the system's CAs"},
    {"PlantRecipesIn", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.PlantRecipesIn; }, 0.0, 1.0,
     "1 = recipes sent by the plant are taken in, 0 = refused"},
    {"PlantLiveInterval", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.PlantLiveInterval; }, PLANT_LIVE_INTERVAL_MIN,
     PLANT_LIVE_INTERVAL_MAX, "milliseconds between the live values sent to the plant"},
    {"PlantResendSeconds", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.PlantResendSeconds; }, PLANT_RESEND_SECONDS_MIN,
     PLANT_RESEND_SECONDS_MAX,
     "seconds what is sent again after a reconnect may wait for the broker before the session "
     "is made anew"},
    {"PlantRecipeMaxBytes", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.PlantRecipeMaxBytes; }, PLANT_RECIPE_MAX_BYTES_MIN,
     PLANT_RECIPE_MAX_BYTES_MAX, "the most bytes a recipe sent by the plant may hold"},
    // Operators' logins, added after the plant link; off keeps the station open to anyone.
    {"OperatorLogin", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.OperatorLogin; }, 0.0, 1.0,
     "1 = operators log in and their roles decide what they may do, 0 = anyone may do anything"},
    {"OperatorIdleMinutes", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.OperatorIdleMinutes; }, OPERATOR_IDLE_MINUTES_MIN,
     OPERATOR_IDLE_MINUTES_MAX, "minutes without a touch before the operator is logged out"},
    // The nameplate the plant's gateway shows for this machine, added after the logins.
    {"PlantManufacturer", SettingKind::Text, REG_SZ, PLANT_NAMEPLATE_SIZE,
     [](SystemSetup& s) -> void* { return s.PlantManufacturer; }, 0.0, 0.0,
     "the machine's manufacturer as its nameplate says, for the plant"},
    {"PlantSerialNumber", SettingKind::Text, REG_SZ, PLANT_NAMEPLATE_SIZE,
     [](SystemSetup& s) -> void* { return s.PlantSerialNumber; }, 0.0, 0.0,
     "the machine's serial number as its nameplate says, for the plant"},
    {"PlantModel", SettingKind::Text, REG_SZ, PLANT_NAMEPLATE_SIZE,
     [](SystemSetup& s) -> void* { return s.PlantModel; }, 0.0, 0.0,
     "the machine's model as its nameplate says, for the plant"},
    {"PlantYear", SettingKind::Int32, REG_DWORD, sizeof(std::int32_t),
     [](SystemSetup& s) -> void* { return &s.PlantYear; }, PLANT_YEAR_MIN, PLANT_YEAR_MAX,
     "the year the machine was built, for the plant; 0 = not given"},
    {"PlantLocation", SettingKind::Text, REG_SZ, PLANT_LOCATION_SIZE,
     [](SystemSetup& s) -> void* { return s.PlantLocation; }, 0.0, 0.0,
     "where the machine stands in the plant (hall, line, bay), for the plant"},
}};

// Exact, case-sensitive match against each entry in order; the pointer refers into the static
// table, and an unknown name gives null.
const SettingDescription* FindSetting(std::string_view name) {
  for (const SettingDescription& setting : SETTINGS) {
    if (name == setting.name) return &setting;
  }
  return nullptr;
}

// Names in table order joined by ", "; with `with_record` false the one Record entry,
// CONTROL_DATA, is left out, so the list starts "TraverseMinPos, TraverseMaxPos, MaxNumCoils".
std::string SettingNames(bool with_record) {
  std::string names;
  for (const SettingDescription& setting : SETTINGS) {
    if (setting.kind == SettingKind::Record && !with_record) continue;
    if (!names.empty()) names += ", ";
    names += setting.name;
  }
  return names;
}

// Adds the limits the help text does not state: TraverseMinPos ends ", 0 or more" because a
// float's maximum is never shown, MaxTension, capped at the int32 maximum, also gets "0 or more",
// ComPortSetting gets ", 1 to 4", and a text of size 64 would get ", at most 63 characters".
std::string SettingHelp(const SettingDescription& setting) {
  std::string help = setting.help;
  switch (setting.kind) {
    case SettingKind::Float32:
      return help + ", " + BoundText(setting.min) + " or more";
    case SettingKind::Int32:
      if (setting.max == INT32_MAX_VALUE) return help + ", " + BoundText(setting.min) + " or more";
      if (setting.max - setting.min == 1.0) return help;  // a switch: the text says it all
      return help + ", " + BoundText(setting.min) + " to " + BoundText(setting.max);
    case SettingKind::Text:
    case SettingKind::Folder:
      return help + ", at most " + std::to_string(setting.size - 1) + " characters";
    case SettingKind::Record:
      break;
  }
  return help;
}

// An out-of-range value gets one of two messages: a float above its maximum is too big for a
// 32-bit float at all, and anything else names the range, so ComPortSetting 7 gives
// "ComPortSetting must be 1 to 4, not 7".
Status CheckSettingValue(const SettingDescription& setting, double value) {
  // A NaN fails both comparisons and is refused with the rest.
  if (value >= setting.min && value <= setting.max) return Status::Ok();
  const bool is_float = setting.kind == SettingKind::Float32;
  const std::string name = setting.name;
  if (is_float && value > setting.max) {
    return Status::Failure(name + ": " + ShortestText(ToFloat32(value)) +
                           " does not fit a 32-bit number");
  }
  // Floats arrive here only below the minimum or as NaN; their maximum exceeds the int32 maximum,
  // so they too read "N or more", with the value shown as ShortestText writes it.
  const std::string range = setting.max >= INT32_MAX_VALUE
                                ? BoundText(setting.min) + " or more"
                                : BoundText(setting.min) + " to " + BoundText(setting.max);
  const std::string shown = is_float ? ShortestText(ToFloat32(value)) : BoundText(value);
  return Status::Failure(name + " must be " + range + ", not " + shown);
}

// `value` is written before the range check, so a caller sees the parsed number even when it is
// refused; an empty field or a non-number kind leaves it as it was.
Status CheckSettingField(const SettingDescription& setting, std::string_view text, double& value) {
  if (text.empty()) return Status::Failure(std::string(setting.name) + ": the field is empty");
  switch (setting.kind) {
    case SettingKind::Float32:
      value = LeadingNumber(text);
      break;
    case SettingKind::Int32:
      value = LeadingInteger(text);
      break;
    case SettingKind::Text:
    case SettingKind::Folder:
    case SettingKind::Record:
      return Status::Failure(std::string(setting.name) + " is no number field");
  }
  return CheckSettingValue(setting, value);
}

Status CheckSettingText(const SettingDescription& setting, std::string_view text) {
  const std::string name = setting.name;
  // Only Text passes; a Folder setting is refused here along with Record and the number kinds.
  if (setting.kind != SettingKind::Text) return Status::Failure(name + " is no text setting");
  // Length counts bytes and one byte is kept for the NUL: with size 64, a 64-byte text is refused
  // and 63 bytes fit.
  if (text.size() >= setting.size) {
    return Status::Failure(name + ": " + std::to_string(text.size()) + " characters, at most " +
                           std::to_string(setting.size - 1) + " fit");
  }
  // Bytes below 0x20 and DEL are refused with a 1-based position, while bytes 0x80 and up pass;
  // for example "ab\tc" fails with byte 9 at position 3.
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F) {
      return Status::Failure(name + ": a control character (byte " + std::to_string(byte) +
                             ") at position " + std::to_string(i + 1) + " is not allowed");
    }
  }
  return Status::Ok();
}

}  // namespace windrel
