// The Production view's export on a thread of its own, with a reader of the journal of its own,
// so that the window's thread goes on (the station may be winding) while a year of events is
// written to a slow stick. One export at a time; the records written so far can be read at any
// moment for the operator to see.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

#include "JournalReader.h"
#include "ProductionExport.h"
#include "Status.h"

namespace windrel {

struct ExportJob {
  ProductionList list = ProductionList::Coils;
  journal::CoilFilter coils;    // for the coils
  journal::EventFilter events;  // for the events
  std::string folder;
  journal::Time now;
};

class BackgroundExport {
 public:
  // On the export's thread, once the export ended; not for one that was cancelled.
  using Finished = std::function<void(const Status& status, const ExportResult& result)>;
  // For tests: called on the export's thread after each page is written, with the records
  // written so far, so that a test can hold an export under way.
  using PageWritten = std::function<void(std::int64_t written)>;

  explicit BackgroundExport(std::string journalPath) : journalPath_(std::move(journalPath)) {}
  ~BackgroundExport();  // cancels the export under way and waits for its thread
  BackgroundExport(const BackgroundExport&) = delete;
  BackgroundExport& operator=(const BackgroundExport&) = delete;

  // Starts `job`; false, and nothing started, while an earlier one is under way.
  bool Start(ExportJob job, Finished finished, PageWritten pageWritten = {});
  // The export under way stops after the page it is writing, leaves no file and tells nothing.
  void Cancel() { cancelled_ = true; }
  bool Running() const { return running_; }
  // The records the export under way (or the last one) has written so far.
  std::int64_t Written() const { return written_; }

 private:
  void Run(const ExportJob& job, const Finished& finished, const PageWritten& pageWritten);

  const std::string journalPath_;
  std::atomic<bool> running_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<std::int64_t> written_{0};
  std::thread thread_;
};

}  // namespace windrel
