/*
 * Wraps a drive link: each Read and Write counts an exchange, runs the hook, passes through, then
 * tallies the result's fault.
 */
#include "CountingLink.h"

namespace windrel::rig {

LinkResult CountingLink::Read(std::string_view address, std::string_view parameter,
                              unsigned char* data, unsigned size) {
  Count();
  return Tally(link_.Read(address, parameter, data, size));
}

LinkResult CountingLink::Write(std::string_view address, std::string_view parameter,
                               std::string_view value) {
  Count();
  return Tally(link_.Write(address, parameter, value));
}

unsigned CountingLink::Failed(DriveFault fault) const {
  const auto index = static_cast<std::size_t>(fault);
  // A fault outside the 16 slots is never tallied and reads as 0.
  return index < failures_.size() ? failures_[index].load() : 0;
}

unsigned CountingLink::FailedInAll() const {
  unsigned all = 0;
  for (std::size_t i = 0; i < failures_.size(); ++i) {
    // None is skipped, so exchanges that succeeded are not counted.
    if (static_cast<DriveFault>(i) != DriveFault::None) all += failures_[i].load();
  }
  return all;
}

void CountingLink::Count() {
  // The count is raised before the hook, so the first exchange is number 1.
  const std::size_t number = ++exchanges;
  if (beforeExchange) beforeExchange(number);
}

LinkResult CountingLink::Tally(LinkResult result) {
  const auto fault = static_cast<std::size_t>(result.fault);
  if (fault < failures_.size()) ++failures_[fault];
  return result;
}

}  // namespace windrel::rig
