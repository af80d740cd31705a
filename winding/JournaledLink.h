// The drive link as the production journal sees it: every exchange goes through to the link
// underneath, and each one that failed is posted as a link event in the status line's words
// (LinkStateWords), without times or counts, so that the journal folds a burst of the same
// fault into one event with its count; the first good exchange after a fault is posted as the
// link back. Exchanges are serialised by their callers, as on any drive link.
#pragma once

#include <atomic>

#include "DriveLink.h"
#include "JournalSink.h"

namespace windrel {

inline constexpr const char* LINK_BACK_TEXT = "back";

class JournaledLink final : public DriveLink {
 public:
  JournaledLink(DriveLink& link, journal::JournalSink& journal) : link_(link), journal_(journal) {}

  LinkResult Read(std::string_view address, std::string_view parameter, unsigned char* data,
                  unsigned size) override;
  LinkResult Write(std::string_view address, std::string_view parameter,
                   std::string_view value) override;
  void Flush() override { link_.Flush(); }
  LinkHealth HealthAfter(const LinkResult& result) const override;

 private:
  LinkResult Noted(LinkResult result);

  DriveLink& link_;
  journal::JournalSink& journal_;
  // A fault was posted and no good exchange has followed it yet.
  std::atomic<bool> faulted_{false};
};

}  // namespace windrel
