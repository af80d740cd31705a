// A page of the journal's coils or events as a list asks for it and as it is answered: plain
// values, so that the asking (on the window's thread) and the reading (on a query thread, or at
// once) need share nothing but them.
#pragma once

#include <cstdint>
#include <vector>

#include "JournalReader.h"
#include "Status.h"

namespace windrel::journal {

template <typename Filter>
struct PageRequest {
  std::uint64_t ticket = 0;  // the asker's own number, given back with the answer
  Filter filter;
  std::int64_t below = 0;  // records with a key below it; 0: from the newest
  int limit = 0;
  bool count = false;  // the count of everything the filter selects as well (a list's restart)
};

template <typename Record>
struct PageAnswer {
  std::uint64_t ticket = 0;
  std::vector<Record> records;
  Status read;
  std::int64_t count = 0;  // when asked for
  Status counted;
};

using CoilPageRequest = PageRequest<CoilFilter>;
using EventPageRequest = PageRequest<EventFilter>;
using CoilPageAnswer = PageAnswer<CoilRecord>;
using EventPageAnswer = PageAnswer<EventRecord>;

// The page `request` asks for, read with `reader`; a reader that could not be opened answers
// with `opened` as the reason of both reads.
CoilPageAnswer ReadPage(const JournalReader& reader, const CoilPageRequest& request,
                        const Status& opened = Status::Ok());
EventPageAnswer ReadPage(const JournalReader& reader, const EventPageRequest& request,
                         const Status& opened = Status::Ok());

}  // namespace windrel::journal
