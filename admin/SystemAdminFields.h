// What the System Admin dialog shows and how "Save and Apply" takes it over, without widgets:
// the dialog's texts, its four limit fields with their touch keyboard prompts, and the rules
// that move the fields into the settings record.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace windrel {

class SystemSetup;

inline constexpr const char* SYSTEM_ADMIN_CAPTION = "System Admin";
extern const char* const RESTART_NOTICE;
extern const char* const LEGITIMATE_VALUES_REFUSAL;
extern const std::array<const char*, 4> COM_PORT_NAMES;

// The four limit fields, in the order "Save and Apply" checks them.
enum LimitFieldIndex : std::size_t {
  MIN_POSITION_FIELD,
  MAX_POSITION_FIELD,
  MAX_COILS_FIELD,
  MAX_TENSION_FIELD,
  LIMIT_FIELD_COUNT
};

struct LimitField {
  const char* label;    // as shown, trailing spaces included
  const char* prompt;   // of the touch keyboard
  int mode;             // of the touch keyboard
  const char* setting;  // the setting it edits, whose check it must pass
};
extern const std::array<LimitField, LIMIT_FIELD_COUNT> LIMIT_FIELDS;

struct SystemAdminFields {
  std::array<std::string, LIMIT_FIELD_COUNT> Limits;
  bool DebugState = false;
  bool MultithreadState = true;
  int ComIndex = 0;  // selected entry of the COM port list; -1 when none is
};

// The fields as the dialog opens: the limits with "%.2f" and "%d", the switches, and the COM
// port's entry (none for a setting outside 1..4).
SystemAdminFields FieldsFromSetup(const SystemSetup& setup);

// "Save and Apply": checks the limit fields in order and commits each that passes at once.
// At the first field that fails it returns false, and the fields before it stay committed.
// When all pass, the switches and the COM port follow and it returns true.
bool SaveAndApplyFields(const SystemAdminFields& fields, SystemSetup& setup);

}  // namespace windrel
