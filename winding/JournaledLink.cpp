/*
 * Forwards every read and write to the wrapped link and passes each result through Noted. Noted
 * posts a link event to the journal when the result's health is a fault, and a back event on the
 * first connected result after one.
 */
#include "JournaledLink.h"

#include "LinkHealth.h"

namespace windrel {

LinkResult JournaledLink::Read(std::string_view address, std::string_view parameter,
                               unsigned char* data, unsigned size) {
  return Noted(link_.Read(address, parameter, data, size));
}

LinkResult JournaledLink::Write(std::string_view address, std::string_view parameter,
                                std::string_view value) {
  return Noted(link_.Write(address, parameter, value));
}

LinkHealth JournaledLink::HealthAfter(const LinkResult& result) const {
  return link_.HealthAfter(result);
}

LinkResult JournaledLink::Noted(LinkResult result) {
  const LinkHealth health = link_.HealthAfter(result);
  if (IsLinkFault(health.state)) {
    faulted_ = true;
    journal_.Post(
        journal::Event{journal::Clock::now(), journal::EventKind::Link, LinkStateWords(health), 1});
  } else if (health.state == LinkState::Connected && faulted_.exchange(false)) {
    journal_.Post(
        journal::Event{journal::Clock::now(), journal::EventKind::Link, LINK_BACK_TEXT, 0});
  }
  return result;
}

}  // namespace windrel
