// A call handed from a worker's thread to a QObject's thread (a dialog's, the window's), run
// there by the object's customEvent. The call is built whole before it is handed over, so that
// the receiving thread reads nothing of it that the worker writes afterwards, and the hand-over
// is told to the thread sanitizer (see ThreadHandOver.h). Qt drops a call still waiting when
// its receiver is destroyed.
#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <functional>
#include <utility>

#include "ThreadHandOver.h"

namespace windrel {

class PostedCall final : public QEvent {
 public:
  static QEvent::Type Kind() {
    static const auto REGISTERED = static_cast<QEvent::Type>(QEvent::registerEventType());
    return REGISTERED;
  }
  explicit PostedCall(std::function<void()> call) : QEvent(Kind()), call_(std::move(call)) {}
  void Run() const { call_(); }

 private:
  std::function<void()> call_;
};

// Any thread: `call` runs on `receiver`'s thread, when its event loop gets to it.
inline void PostCall(QObject& receiver, void* channel, std::function<void()> call) {
  auto* event = new PostedCall(std::move(call));
  HandOverFrom(channel);
  QCoreApplication::postEvent(&receiver, event);
}

// In the receiver's customEvent: runs `event` when it is a posted call; false when it is not.
inline bool RunPostedCall(QEvent* event, void* channel) {
  // Before anything of the event is read.
  HandOverTo(channel);
  if (event->type() != PostedCall::Kind()) return false;
  static_cast<const PostedCall*>(event)->Run();
  return true;
}

}  // namespace windrel
