/*
 * Holds the five coil setup fields' limits and messages, converts a RecipeRow to and from an array
 * in field order, and checks the operator's texts. CheckCoilSetupFields reads each text with
 * LeadingNumber and stops at the first empty or out-of-range field, naming it and its message;
 * only when all five pass does it fill the row.
 */
#include "CoilSetupCheck.h"

#include "CNumber.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

namespace windrel {

// The order must match RowValues and RowFromValues: index 0 is Position, 4 is MovePosition.
const std::array<CoilField, COIL_FIELD_COUNT> COIL_FIELDS = {{
    {"Position (Turns)", 3200.0f, "The range of Position (Turns) is [-3200.0, +3200.0]."},
    {"Pitch (In. Per Turn)", 3.2f, "The range of Pitch is [-3.2000, +3.2000]."},
    {"Spindle (Rpm)", 3200.0f, "The range of Spindle (RPM) is [-3200.0, +3200.0]."},
    {"#Turns/Layer", 3200.0f, "The range of #Turns/Layer is [-3200.0, +3200.0]."},
    {"Move/Position (In.)", 32.0f, "The range of Move Position is [-32.000, +32.000]."},
}};

std::array<float, COIL_FIELD_COUNT> RowValues(const RecipeRow& row) {
  return {row.Position, row.Pitch, row.SpindleRpm, row.TurnsPerLayer, row.MovePosition};
}

RecipeRow RowFromValues(const std::array<float, COIL_FIELD_COUNT>& values) {
  return {values[0], values[1], values[2], values[3], values[4]};
}

std::string CoilFieldText(float value) {
  char text[64];
  // 1.5f shows as "1.500".
  std::snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
  return text;
}

CoilSetupCheck CheckCoilSetupFields(const std::array<std::string, COIL_FIELD_COUNT>& texts) {
  CoilSetupCheck check;
  std::array<float, COIL_FIELD_COUNT> values{};
  for (int i = 0; i < COIL_FIELD_COUNT; ++i) {
    const std::string& text = texts[static_cast<size_t>(i)];
    const CoilField& field = COIL_FIELDS[static_cast<size_t>(i)];
    // An empty field is reported with the message for all fields, not the field's range message.
    if (text.empty()) {
      check.outcome = CoilSetupOutcome::EmptyField;
      check.field = i;
      check.message = ALL_FIELDS_MESSAGE;
      return check;
    }
    const double value = LeadingNumber(text);
    // Written so that a text that is not a number ("nan" from a physical keyboard) is refused.
    if (!(std::fabs(value) <= static_cast<double>(field.limit))) {
      check.outcome = CoilSetupOutcome::OutOfRange;
      check.field = i;
      check.message = field.rangeMessage;
      return check;
    }
    values[static_cast<size_t>(i)] = static_cast<float>(value);
  }
  // On an early return the row keeps its default values.
  check.row = RowFromValues(values);
  return check;
}

}  // namespace windrel
