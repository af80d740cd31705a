// Saves the production counters away from the user-interface thread. A save waits for the disk
// (the store syncs every change), which would hold the window for tens of milliseconds each
// time RUN COIL is pressed or a coil is counted; here the window hands over a copy of the
// counters and goes on at once. Copies are written in the order they were handed over; when
// several wait, only the latest is written, since it holds every change before it.
//
// The saver keeps a store object of its own on the same file, as one store object serves one
// thread.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "ProductionHistory.h"

namespace windrel {

class HistorySaver {
 public:
  // Told on the saver's thread why a save failed (the reason names the store).
  using Failed = std::function<void(const std::string& reason)>;

  HistorySaver(std::string storePath, Failed failed);
  HistorySaver(const HistorySaver&) = delete;
  HistorySaver& operator=(const HistorySaver&) = delete;
  // Writes what is still waiting, then ends its thread.
  ~HistorySaver();

  // Returns at once.
  void Save(const History& counters);
  // Returns when every copy handed over so far is on disk (or failed), for a caller that writes
  // the same store itself next.
  void Flush();

 private:
  void Run();

  const std::string storePath_;
  const Failed failed_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<History> waiting_;
  bool writing_ = false;
  bool stopping_ = false;
  std::thread thread_;  // last: it starts when everything above is ready
};

}  // namespace windrel
