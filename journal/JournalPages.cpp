/*
 * Answers a page request for either coils or events through one template. Each ReadPage overload
 * wraps the reader's list and count methods in lambdas, so both take the same path: the ticket is
 * echoed, the open status is checked, the count is taken if asked, then the page is read.
 */
#include "JournalPages.h"

namespace windrel::journal {

namespace {

template <typename Record, typename Filter, typename Read, typename Count>
PageAnswer<Record> Answer(const PageRequest<Filter>& request, const Status& opened, Read read,
                          Count count) {
  PageAnswer<Record> answer;
  answer.ticket = request.ticket;
  // When the reader failed to open, its reason fills both statuses and the reader is never called,
  // so the answer has no records and a count of 0.
  if (!opened) {
    answer.read = opened;
    answer.counted = opened;
    return answer;
  }
  // A failed count is set back to 0, and a failed read clears any records it partly filled, so a
  // failure never shows a partial page or a stale total.
  if (request.count) {
    answer.counted = count(request.filter, answer.count);
    if (!answer.counted) answer.count = 0;
  }
  answer.read = read(request.filter, request.below, request.limit, answer.records);
  if (!answer.read) answer.records.clear();
  return answer;
}

}  // namespace

CoilPageAnswer ReadPage(const JournalReader& reader, const CoilPageRequest& request,
                        const Status& opened) {
  return Answer<CoilRecord>(
      request, opened,
      [&reader](const CoilFilter& filter, std::int64_t below, int limit,
                std::vector<CoilRecord>& out) { return reader.Coils(filter, below, limit, out); },
      [&reader](const CoilFilter& filter, std::int64_t& count) {
        return reader.CountCoils(filter, count);
      });
}

EventPageAnswer ReadPage(const JournalReader& reader, const EventPageRequest& request,
                         const Status& opened) {
  return Answer<EventRecord>(
      request, opened,
      [&reader](const EventFilter& filter, std::int64_t below, int limit,
                std::vector<EventRecord>& out) { return reader.Events(filter, below, limit, out); },
      [&reader](const EventFilter& filter, std::int64_t& count) {
        return reader.CountEvents(filter, count);
      });
}

}  // namespace windrel::journal
