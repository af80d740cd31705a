/*
 * Adapts the controller and port to DriveLink. Read and Write copy their views into NUL-terminated
 * strings for the controller's C-string calls, hold exchange_ for the whole exchange, and turn the
 * controller's 1 or 0 into a LinkResult through Result. Flush only tries the lock, so it never
 * waits behind an exchange.
 */
#include "DriveControllerLink.h"

#include <string>

namespace windrel {

LinkResult DriveControllerLink::Result(int ok) const {
  // On success the result is the default one, with no fault and no reason.
  if (ok) return {};
  const DriveFault fault = controller_.LastFault();
  LinkResult result{fault, {}};
  // The port's reason belongs to faults of the port itself; a silent or refusing drive has
  // none beyond its fault.
  if (fault == DriveFault::PortNotOpen || fault == DriveFault::WriteFailed) {
    result.reason = port_.LastError();
  }
  return result;
}

LinkResult DriveControllerLink::Read(std::string_view address, std::string_view parameter,
                                     unsigned char* data, unsigned size) {
  // The copies are made before locking, so the lock covers only the exchange.
  const std::string a(address), p(parameter);
  std::lock_guard lock(exchange_);
  return Result(controller_.ReadValue(a.c_str(), p.c_str(), data, size));
}

LinkResult DriveControllerLink::Write(std::string_view address, std::string_view parameter,
                                      std::string_view value) {
  const std::string a(address), p(parameter);
  std::lock_guard lock(exchange_);
  return Result(controller_.WriteValue(a.c_str(), p.c_str(),
                                       reinterpret_cast<const unsigned char*>(value.data()),
                                       static_cast<unsigned>(value.size())));
}

void DriveControllerLink::Flush() {
  // If an exchange holds the lock, Flush skips the drain instead of blocking.
  std::unique_lock lock(exchange_, std::try_to_lock);
  if (lock.owns_lock()) port_.FlushCom();
}

}  // namespace windrel
