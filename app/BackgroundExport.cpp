/*
 * Runs one production export on a worker thread. Start launches Run, which opens its own journal
 * reader and calls ExportCoils or ExportEvents with a progress callback. That callback stores the
 * count in written_ and returns false once cancelled_ is set. running_ drops when Run ends.
 */
#include "BackgroundExport.h"

#include <utility>

namespace windrel {

BackgroundExport::~BackgroundExport() {
  Cancel();
  if (thread_.joinable()) thread_.join();
}

bool BackgroundExport::Start(ExportJob job, Finished finished, PageWritten pageWritten) {
  if (running_) return false;
  // The thread of the last export has told its end; it is gone or about to be.
  if (thread_.joinable()) thread_.join();
  running_ = true;
  cancelled_ = false;
  written_ = 0;
  thread_ =
      std::thread([this, job = std::move(job), finished = std::move(finished),
                   pageWritten = std::move(pageWritten)] { Run(job, finished, pageWritten); });
  return true;
}

void BackgroundExport::Run(const ExportJob& job, const Finished& finished,
                           const PageWritten& pageWritten) {
  const ExportProgress progress = [&](std::int64_t written) {
    written_ = written;
    if (pageWritten) pageWritten(written);
    return !cancelled_;
  };
  ExportResult result;
  journal::JournalReader reader;
  Status status = reader.Open(journalPath_);
  if (status) {
    status = job.list == ProductionList::Coils
                 ? ExportCoils(reader, job.coils, job.folder, job.now, result, progress)
                 : ExportEvents(reader, job.events, job.folder, job.now, result, progress);
  }
  // cancelled_ is read before running_ clears, so a cancelled run never calls finished.
  const bool told = !cancelled_;
  running_ = false;
  if (told && finished) finished(status, result);
}

}  // namespace windrel
