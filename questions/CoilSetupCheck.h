// The touch coil setup's rules without widgets: how a row's values are shown, the five fields'
// ranges and messages, and the check Enter runs before the values go back to the grid.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "CoilRecipe.h"

namespace windrel {

inline constexpr int COIL_FIELD_COUNT = 5;
// Room in each field for what the key pad inserts.
inline constexpr int COIL_FIELD_LIMIT = 9;

inline constexpr const char* ALL_FIELDS_MESSAGE =
    "***All Fields Must Contain Legitimate Values.***";

// One field of the coil setup, in recipe-row order.
struct CoilField {
  const char* defaultCaption;
  float limit;  // largest accepted absolute value, itself accepted
  const char* rangeMessage;
};

extern const std::array<CoilField, COIL_FIELD_COUNT> COIL_FIELDS;

// The row's five values in recipe-row order, and back.
std::array<float, COIL_FIELD_COUNT> RowValues(const RecipeRow& row);
RecipeRow RowFromValues(const std::array<float, COIL_FIELD_COUNT>& values);

// A value as its field shows it: three decimals.
std::string CoilFieldText(float value);

enum class CoilSetupOutcome { Accepted, EmptyField, OutOfRange };

struct CoilSetupCheck {
  CoilSetupOutcome outcome = CoilSetupOutcome::Accepted;
  int field = -1;       // the first field that failed
  std::string message;  // what the operator is told about it
  RecipeRow row;        // the new values, when accepted
};

// Checks the five field texts in order and stops at the first that is empty or out of range.
CoilSetupCheck CheckCoilSetupFields(const std::array<std::string, COIL_FIELD_COUNT>& texts);

}  // namespace windrel
