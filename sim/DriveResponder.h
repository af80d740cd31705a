// What the drive answers to a request, as a real drive would without line faults.
#pragma once

#include <optional>
#include <string>

#include "DriveProgram.h"
#include "ParameterTable.h"
#include "RequestParser.h"

namespace windrel::sim {

// A read reply: STX, the four parameter digits, the value text, ETX, block check.
std::string ReadReply(const ParameterId& parameter, const std::string& value);

// The reply to `request`, or nothing for a request to another drive on the line (a drive
// keeps quiet then). An accepted write is stored in `table` and told to `program`.
//   read:  the read reply; EOT for a parameter that does not exist
//   write: ACK when stored; EOT for a parameter that does not exist; NAK for a bad block
//          check, a read-only parameter, a value that is not a number or out of range
std::optional<std::string> Answer(const Request& request, DriveAddress self, ParameterTable& table,
                                  DriveProgram& program);

}  // namespace windrel::sim
