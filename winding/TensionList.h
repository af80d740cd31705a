// Control 14: one tension per coil, written to successive parameters from 14-A up to 14-B.
#pragma once

#include <cstdint>
#include <functional>

#include "DriveAccess.h"

namespace windrel {

inline constexpr const char* ADDRESSING_ERROR_MESSAGE =
    "ADDRESSING ERROR! The register list associated with control 14 does not match the size "
    "of the tensioner values list.";

// Writes value(k) for coils k = 0..numCoils-1 to the list, each a checked call. When the list
// ends before the coils do, the addressing error goes to the operator and the remaining coils
// are not written. Returns the number of writes made.
int WriteTensionList(const DriveAccess& access, std::int32_t numCoils,
                     const std::function<std::int32_t(std::int32_t coil)>& value);

}  // namespace windrel
