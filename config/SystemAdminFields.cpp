/*
 * Fills the System Admin dialog's fields from the setup record and applies them back.
 * FieldsFromSetup formats the limits, with the positions at two decimals and the counts as
 * integers, along with the two flags and the port index. SaveAndApplyFields checks the four limit
 * fields in field order, storing each one into the setup as it passes. It then sets the flags and
 * the port.
 */
#include "SystemAdminFields.h"

#include "CNumber.h"
#include "OperatorQuestions.h"
#include "SystemAdminChecks.h"
#include "SystemSetup.h"

namespace windrel {

const char* const RESTART_NOTICE = "The software must be restarted for changes to take effect.";
const char* const LEGITIMATE_VALUES_REFUSAL = "***All Fields Must Contain Legitimate Values.***";
const std::array<const char*, 4> COM_PORT_NAMES = {"COM1", "COM2", "COM3", "COM4"};

// One entry per limit field, in field order: its label, its prompt and the keys offered; only the
// position fields allow a decimal point.
const std::array<LimitField, LIMIT_FIELD_COUNT> LIMIT_FIELDS = {{
    {"Min. Position (Inches): ", "Enter the minimum allowable traverse position.",
     KB_DIGITS | KB_POINT},
    {"Max. Position (Inches): ", "Enter the maximum allowable traverse position.",
     KB_DIGITS | KB_POINT},
    {"Max. Number Of Coils:  ", "Enter the maximum number of coils this system can handle.",
     KB_DIGITS},
    {"Max. Wire Tension (PSI): ", "Enter maximum allowable wire tension.", KB_DIGITS},
}};

SystemAdminFields FieldsFromSetup(const SystemSetup& setup) {
  SystemAdminFields fields;
  fields.Limits[MIN_POSITION_FIELD] = FixedText(setup.TraverseMinPos, 2);
  fields.Limits[MAX_POSITION_FIELD] = FixedText(setup.TraverseMaxPos, 2);
  fields.Limits[MAX_COILS_FIELD] = std::to_string(setup.MaxNumCoils);
  fields.Limits[MAX_TENSION_FIELD] = std::to_string(setup.MaxTension);
  fields.DebugState = setup.DebugState != 0;
  fields.MultithreadState = setup.MultithreadState != 0;
  const bool known_port = setup.ComPortSetting >= 1 && setup.ComPortSetting <= 4;
  // Ports 1..4 become list indexes 0..3; any other stored port gives -1, no entry selected.
  fields.ComIndex = known_port ? setup.ComPortSetting - 1 : -1;
  return fields;
}

bool SaveAndApplyFields(const SystemAdminFields& fields, SystemSetup& setup) {
  const auto min_pos = CheckTraverseLimit(fields.Limits[MIN_POSITION_FIELD]);
  // The first refused field ends the apply with false, and any fields before it stay stored in the
  // setup.
  if (!min_pos) return false;
  setup.TraverseMinPos = *min_pos;
  const auto max_pos = CheckTraverseLimit(fields.Limits[MAX_POSITION_FIELD]);
  if (!max_pos) return false;
  setup.TraverseMaxPos = *max_pos;
  const auto coils = CheckCoilLimit(fields.Limits[MAX_COILS_FIELD]);
  if (!coils) return false;
  setup.MaxNumCoils = *coils;
  const auto tension = CheckTensionLimit(fields.Limits[MAX_TENSION_FIELD]);
  if (!tension) return false;
  setup.MaxTension = *tension;

  setup.DebugState = fields.DebugState ? 1 : 0;
  setup.MultithreadState = fields.MultithreadState ? 1 : 0;
  // No entry selected gives 0, a port that start-up does not open.
  setup.ComPortSetting = fields.ComIndex + 1;
  return true;
}

}  // namespace windrel
