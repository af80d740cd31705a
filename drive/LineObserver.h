// A watcher of the serial line: told of every attempt to send or receive, with the bytes that
// attempt moved and when it began and ended, so that a commissioning tool can show each frame
// and each retry. Without a watcher the port takes no clock readings and copies nothing.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include "TtyIo.h"

namespace windrel {

enum class LineDirection { Sent, Received };

struct LineEvent {
  LineDirection direction = LineDirection::Sent;
  // What this attempt moved: the request (only its start when the write was cut short) or what
  // the read received. Valid only during the call to the observer.
  std::string_view bytes;
  unsigned requested = 0;  // bytes the attempt was asked to move (a read's room, not its need)
  int attempt = 1;         // 1 for the first try; a refused transfer is tried again
  IoResult result;
  std::chrono::steady_clock::time_point began;
  std::chrono::steady_clock::time_point ended;
};

using LineObserver = std::function<void(const LineEvent&)>;

// once(), each of whose attempts is reported to observer with the bytes it moved in buffer.
// buffer, observer and once must outlive the returned function.
inline std::function<IoResult()> ReportingEachAttempt(LineDirection direction,
                                                      const unsigned char* buffer,
                                                      unsigned requested,
                                                      const std::function<IoResult()>& once,
                                                      const LineObserver& observer) {
  return [direction, buffer, requested, &once, &observer, attempt = 0]() mutable {
    LineEvent event;
    event.direction = direction;
    event.requested = requested;
    event.attempt = ++attempt;
    event.began = std::chrono::steady_clock::now();
    event.result = once();
    event.ended = std::chrono::steady_clock::now();
    event.bytes = std::string_view(reinterpret_cast<const char*>(buffer), event.result.bytes);
    observer(event);
    return event.result;
  };
}

}  // namespace windrel
