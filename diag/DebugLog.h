// The HTML debug log of the checked calls. When debugging is on, every checked call is an event
// (one table in the log file); a failed one ends the run in order: the owner is asked to quit
// (twice at most), and a third failure, or one without an owner, finishes the log and ends the
// process. After a failure the log is opened for viewing once it is finished.
//
// One mutex serialises the counter, the flags and the appends, so worker threads and the
// user-interface thread may check at the same time. Owner calls, message boxes and the viewer
// run outside that mutex, so an owner that marshals to its own thread cannot deadlock with it.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "DebugLogOwner.h"
#include "Status.h"

namespace windrel {

// Exit code of a run ended by the debug log, so a supervisor sees that it did not end normally.
inline constexpr int DEBUG_LOG_EXIT_CODE = 3;

class DebugLog {
 public:
  // Fails with the reason when the viewer could not be started.
  using ViewerLauncher = std::function<Status(const std::string& path)>;

  DebugLog();

  // Copy of the DebugState setting; 0 makes every other call a no-op.
  void SetState(int debugState);
  // The sink used when there is no owner (stderr by default). Not owned; must outlive the log.
  void SetMessageSink(DebugMessageSink* sink);
  void SetViewerLauncher(ViewerLauncher launcher);
  // Back to the state of a fresh process: off, nothing counted, default sink and viewer.
  void Reset();

  // Creates or empties "<title>_DebugLog.html" in the current directory and writes the head.
  void Open(std::string_view title, DebugLogOwner* owner, int logSuccesses);
  // Records one checked call. Always returns 1: callers never take their result from it.
  int Check(int result, std::string_view code, std::string_view file, int line);
  // Stop writing successes until the matching Resume. Brackets may nest; the outermost Resume
  // restores what the outermost Suspend found. A Resume without a Suspend does nothing.
  void Suspend();
  void Resume();
  // Writes the tail; after a failure, opens the log for viewing. Returns 1.
  int Close();

  // The log file's path as resolved by Open (empty before).
  std::string Path() const;
  int EventCount() const;
  int QuitRequests() const;

 private:
  // What to do once the mutex is released.
  struct Followups {
    DebugMessageSink* messageTo = nullptr;
    int messages = 0;
    DebugLogOwner* quitTo = nullptr;
    std::string viewPath;
    bool endProcess = false;
  };

  bool Append(const std::string& bytes);
  // Writes the tail; the caller holds the mutex.
  void CloseLocked(Followups& followups);
  DebugMessageSink* MessageTarget() const;
  void Run(const Followups& followups);

  mutable std::mutex mutex_;
  int state_ = 0;
  std::string path_;
  DebugLogOwner* owner_ = nullptr;
  bool logSuccesses_ = false;
  bool rememberedLogSuccesses_ = false;
  // Open Suspend brackets, all threads together.
  int suspensions_ = 0;
  int events_ = 0;
  bool failureSeen_ = false;
  int quitRequests_ = 0;
  // Set once the process is being ended, so no thread writes after the tail.
  bool ending_ = false;
  DebugMessageSink* sink_;
  ViewerLauncher launchViewer_;
};

}  // namespace windrel
