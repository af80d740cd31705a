// The names the plant may put a recipe under. A coil name the operator types passes
// CheckCoilName; one that comes over the network must also not pass itself off as another in
// the coil list, where the operator picks the coil to wind by how its name looks.
#pragma once

#include <string_view>

#include "Status.h"

namespace windrel::plant {

// Refuses, beyond CheckCoilName, a name that is not well-formed UTF-8, or that holds a direction
// control (a right-to-left override turns "Coil\u202Efdp.krm" into "Coilmrk.pdf"), an invisible
// or joining character, a space other than U+0020, a C1 control, or a space at either end. The
// reason names the character by its code point.
Status CheckPlantRecipeName(std::string_view name);

}  // namespace windrel::plant
