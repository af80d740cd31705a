// The station's journal as the plant link sees it: every entry goes on to the journal, and the
// live values of each poll are offered to the plant link as well, which keeps only the newest.
// Posting stays what it was for the drive thread: a copy and a short lock, never the network.
#pragma once

#include <memory>
#include <mutex>

#include "JournalSink.h"

namespace windrel::plant {

class PlantLink;

class PlantJournalTap final : public journal::JournalSink {
 public:
  // Entries go to `journal`, which must outlive the tap.
  explicit PlantJournalTap(journal::JournalSink& journal) : journal_(journal) {}

  // Any thread: the link that gets the samples from now on; nullptr for none.
  void SetLink(std::shared_ptr<PlantLink> link);

  void Post(journal::Entry entry) override;

 private:
  journal::JournalSink& journal_;
  std::mutex mutex_;
  std::shared_ptr<PlantLink> link_;
};

}  // namespace windrel::plant
