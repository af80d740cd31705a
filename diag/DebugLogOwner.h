// What the debug log needs from the window that owns it. Both calls may arrive on any thread
// (worker threads check their drive exchanges too), so an implementation must hand them over
// to its own user-interface thread rather than touch widgets directly.
#pragma once

#include <string>

namespace windrel {

// Where "Unable to open debug log!" goes.
class DebugMessageSink {
 public:
  virtual ~DebugMessageSink() = default;
  virtual void ShowMessageBox(const std::string& text, const std::string& caption) = 0;
};

class DebugLogOwner : public DebugMessageSink {
 public:
  // Ends the owner's modal loop so that its normal destroy steps run.
  virtual void PostQuitRequest() = 0;
};

// Writes the message to stderr; used when the log has no owner.
class StderrMessageSink final : public DebugMessageSink {
 public:
  void ShowMessageBox(const std::string& text, const std::string& caption) override;
};

}  // namespace windrel
