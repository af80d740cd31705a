/*
 * Converts between the settings record and the System Admin dialog's fields. FieldsFromSetup
 * formats the limits and maps a COM port setting of 1..4 to list entry 0..3. SaveAndApplyFields
 * walks LIMIT_FIELDS in order, checks each text against its setting's description, writes it
 * through that description's member accessor, then copies the switches and the port.
 */
#include "SystemAdminFields.h"

#include "CNumber.h"
#include "OperatorQuestions.h"
#include "SettingTable.h"
#include "SystemSetup.h"

namespace windrel {

const char* const RESTART_NOTICE = "The software must be restarted for changes to take effect.";
const char* const LEGITIMATE_VALUES_REFUSAL = "***All Fields Must Contain Legitimate Values.***";
const std::array<const char*, 4> COM_PORT_NAMES = {"COM1", "COM2", "COM3", "COM4"};

// Each entry's setting name must be known to FindSetting; that setting's kind decides whether the
// value is stored as a float or a 32-bit integer.
const std::array<LimitField, LIMIT_FIELD_COUNT> LIMIT_FIELDS = {{
    {"Min. Position (Inches): ", "Enter the minimum allowable traverse position.",
     KB_DIGITS | KB_POINT, "TraverseMinPos"},
    {"Max. Position (Inches): ", "Enter the maximum allowable traverse position.",
     KB_DIGITS | KB_POINT, "TraverseMaxPos"},
    {"Max. Number Of Coils:  ", "Enter the maximum number of coils this system can handle.",
     KB_DIGITS, "MaxNumCoils"},
    {"Max. Wire Tension (PSI): ", "Enter maximum allowable wire tension.", KB_DIGITS, "MaxTension"},
}};

SystemAdminFields FieldsFromSetup(const SystemSetup& setup) {
  SystemAdminFields fields;
  fields.Limits[MIN_POSITION_FIELD] = FixedText(setup.TraverseMinPos, 2);
  fields.Limits[MAX_POSITION_FIELD] = FixedText(setup.TraverseMaxPos, 2);
  fields.Limits[MAX_COILS_FIELD] = std::to_string(setup.MaxNumCoils);
  fields.Limits[MAX_TENSION_FIELD] = std::to_string(setup.MaxTension);
  fields.DebugState = setup.DebugState != 0;
  fields.MultithreadState = setup.MultithreadState != 0;
  // Example: a setting of 3 selects entry 2, "COM3"; 0 or 5 selects none.
  const bool known_port = setup.ComPortSetting >= 1 && setup.ComPortSetting <= 4;
  fields.ComIndex = known_port ? setup.ComPortSetting - 1 : -1;
  return fields;
}

bool SaveAndApplyFields(const SystemAdminFields& fields, SystemSetup& setup) {
  for (std::size_t i = 0; i < LIMIT_FIELD_COUNT; ++i) {
    const SettingDescription& setting = *FindSetting(LIMIT_FIELDS[i].setting);
    double value = 0.0;
    if (!CheckSettingField(setting, fields.Limits[i], value)) return false;
    // The pointer into `setup` is cast by `setting.kind`: Float32 goes through ToFloat32, and any
    // other kind is written as a 32-bit integer.
    void* member = setting.member(setup);
    if (setting.kind == SettingKind::Float32) {
      *static_cast<float*>(member) = ToFloat32(value);
    } else {
      *static_cast<std::int32_t*>(member) = static_cast<std::int32_t>(value);
    }
  }

  setup.DebugState = fields.DebugState ? 1 : 0;
  setup.MultithreadState = fields.MultithreadState ? 1 : 0;
  // No entry selected gives 0, a port that start-up does not open.
  setup.ComPortSetting = fields.ComIndex + 1;
  return true;
}

}  // namespace windrel
