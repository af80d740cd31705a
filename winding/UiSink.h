// How the drive thread has the window show something: it posts a piece of work that the window
// runs later on its own (user-interface) thread, in the order posted. The window's Qt side
// queues each one with a queued invocation on itself; tests drain a plain queue.
#pragma once

#include <functional>

namespace windrel {

class UiSink {
 public:
  using Update = std::function<void()>;

  virtual ~UiSink() = default;
  // Returns at once, from any thread. `update` runs on the user-interface thread, or never
  // when the window is gone by then.
  virtual void Post(Update update) = 0;
};

}  // namespace windrel
