// Messages from a thread that starts before the operator window and ends after it (the
// journal's writer): held until the window is there, then queued onto the window's thread for
// its message dialog, never waited for; once the window is gone they go to standard error, so
// that nothing told is lost.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "MessageSink.h"
#include "UiSink.h"

namespace windrel {

class MessageRelay {
 public:
  // Any thread.
  void Tell(const std::string& text);
  // Messages go to the window from now on, those held first. `ui` runs them on the window's
  // thread, where `messages` shows them; both must stay until Detach.
  void Attach(UiSink& ui, MessageSink& messages);
  // The window is going: from now on messages go to standard error.
  void Detach();

 private:
  void Queue(const std::string& text);

  std::mutex mutex_;
  UiSink* ui_ = nullptr;
  MessageSink* messages_ = nullptr;
  bool detached_ = false;
  std::vector<std::string> held_;
};

}  // namespace windrel
