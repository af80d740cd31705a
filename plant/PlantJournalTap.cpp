/*
 * Forwards every entry to the wrapped journal, and offers each Sample to the link last set, if
 * there is one.
 */
#include "PlantJournalTap.h"

#include <utility>
#include <variant>

#include "PlantLink.h"

namespace windrel::plant {

void PlantJournalTap::SetLink(std::shared_ptr<PlantLink> link) {
  std::lock_guard lock(mutex_);
  link_ = std::move(link);
}

void PlantJournalTap::Post(journal::Entry entry) {
  if (const auto* sample = std::get_if<journal::Sample>(&entry)) {
    std::shared_ptr<PlantLink> link;
    {
      std::lock_guard lock(mutex_);
      // The shared_ptr is copied under the lock, so OfferSample runs outside the mutex, and the
      // link stays alive while SetLink replaces it.
      link = link_;
    }
    if (link) link->OfferSample(*sample);
  }
  journal_.Post(std::move(entry));
}

}  // namespace windrel::plant
