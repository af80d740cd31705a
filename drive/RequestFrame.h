// Request frames of the drive's parameter protocol.
#pragma once

#include <array>

#include "DriveProtocol.h"

namespace windrel {

// A drive address "g.u" or a parameter "mm.pp" as a fixed slot of characters. A shorter or
// missing text reads as NULs there instead of past its end.
using AddressSlot = std::array<char, 3>;
using ParameterSlot = std::array<char, 5>;
AddressSlot MakeAddressSlot(const char* address);
ParameterSlot MakeParameterSlot(const char* parameter);

// EOT, group twice, unit twice, the four parameter digits, ENQ. Returns the frame length.
unsigned BuildReadRequest(unsigned char* frame, const AddressSlot& address,
                          const ParameterSlot& parameter);

// EOT, group twice, unit twice, STX, the four parameter digits, the data, ETX, check.
// Returns the frame length; length must be at most MAX_WRITE_DATA.
unsigned BuildWriteRequest(unsigned char* frame, const AddressSlot& address,
                           const ParameterSlot& parameter, const unsigned char* data,
                           unsigned length, unsigned char check);

}  // namespace windrel
