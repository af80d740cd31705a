// Why a drive exchange failed.
#pragma once

namespace windrel {

enum class DriveFault {
  None,
  PortNotOpen,
  WriteFailed,
  NoReply,
  NegativeAcknowledge,
  NoSuchParameter,
  WrongEcho,
  BadBlockCheck,
  DataTooLong,
  BadReply,
};

// One line for the operator or the maintainer, such as "no reply".
const char* DescribeDriveFault(DriveFault fault);

}  // namespace windrel
