/*
 * Maps each DriveFault to a fixed lowercase phrase. LinkResult::Describe builds on these phrases
 * and then adds the reason.
 */
#include "DriveFault.h"

namespace windrel {

const char* DescribeDriveFault(DriveFault fault) {
  switch (fault) {
    case DriveFault::None:
      return "no fault";
    case DriveFault::PortNotOpen:
      return "port not open";
    case DriveFault::WriteFailed:
      return "request could not be sent";
    case DriveFault::NoReply:
      return "no reply";
    case DriveFault::NegativeAcknowledge:
      return "negative acknowledge";
    case DriveFault::NoSuchParameter:
      return "parameter does not exist";
    case DriveFault::WrongEcho:
      return "wrong parameter echoed";
    case DriveFault::BadBlockCheck:
      return "bad block check";
    case DriveFault::DataTooLong:
      return "data too long";
    case DriveFault::BadReply:
      return "malformed reply";
  }
  // Only a value outside the enumerators, such as one cast from an integer, falls through to here.
  return "unknown fault";
}

}  // namespace windrel
