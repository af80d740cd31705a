// The one scheme of the serial port's reads and writes: a transfer that the driver refused is
// tried again after a pause, three attempts in all; none is repeated after the device went away
// or after a write timed out part-way (its start may be on the line already, and sending it
// again would only garble it).
#pragma once

#include <chrono>
#include <functional>
#include <thread>

#include "SerialTiming.h"
#include "TtyIo.h"

namespace windrel {

using TransferPause = std::function<void(std::chrono::milliseconds)>;

inline void SleepFor(std::chrono::milliseconds pause) {
  std::this_thread::sleep_for(pause);
}

// The result of the last attempt of once().
inline IoResult RetryTransfer(const std::function<IoResult()>& once,
                              const TransferPause& pause = SleepFor) {
  for (int attempt = 1;; ++attempt) {
    const IoResult result = once();
    if (result.status != IoStatus::Failed || attempt == TRANSFER_ATTEMPTS) return result;
    pause(RETRY_PAUSE);
  }
}

}  // namespace windrel
