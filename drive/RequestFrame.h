// Request frames of the drive's parameter protocol.
#pragma once

#include <array>
#include <string_view>

#include "DriveProtocol.h"

namespace windrel {

// A drive address "g.u" as a fixed slot of characters. A shorter or missing text reads as NULs
// there instead of past its end.
using AddressSlot = std::array<char, 3>;
AddressSlot MakeAddressSlot(std::string_view address);

// EOT, group twice, unit twice, the four parameter digits, ENQ. Returns the frame length.
unsigned BuildReadRequest(unsigned char* frame, const AddressSlot& address,
                          const ParameterAddress& parameter);

// EOT, group twice, unit twice, STX, the four parameter digits, the data, ETX, check.
// Returns the frame length; length must be at most MAX_WRITE_DATA.
unsigned BuildWriteRequest(unsigned char* frame, const AddressSlot& address,
                           const ParameterAddress& parameter, const unsigned char* data,
                           unsigned length, unsigned char check);

}  // namespace windrel
