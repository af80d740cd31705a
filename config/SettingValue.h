// One setting given as text (from windrelctl), checked and turned into its stored form.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "RegistryStore.h"

namespace windrel {

// The settings other than "CONTROL_DATA", each with its own type, size and range. A text is
// checked for its size and control characters only: what it means is checked by the part that
// uses it. On failure the reason says what is wrong and `value` is untouched.
Status ParseSetting(std::string_view name, std::string_view text, RegValue& value);

// Writes `changes` to the settings key in one transaction. A station that was never set up gets
// the whole record instead, the other values at their not-set-up defaults (default names, empty
// addresses, the coil folder beside the store, which is made), so that it never starts as set
// up with a partial record; `whole_record` then tells so.
Status StoreSettingValues(RegistryStore& store, std::span<const RegValue> changes,
                          bool& whole_record);

}  // namespace windrel
