// The longest the window's thread is held while something runs: a timer of 1 ms on that thread
// notes the largest gap between its ticks, from the tick that starts the work (so that the
// start's own handling counts) until the work is done. That gap is the longest a touch could
// have waited.
#pragma once

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <algorithm>
#include <functional>
#include <stdexcept>

namespace windrel::bench {

struct Gap {
  double longestMs = 0;  // the largest gap between two ticks
  double startMs = 0;    // how long `start` itself held the thread
  double totalMs = 0;    // from the start until `done` said so
};

// Runs the window's event loop; `start` runs on it once, then the loop goes on until `done`
// is true. Throws when that takes more than `patienceMs`.
inline Gap MeasureGap(const std::function<void()>& start, const std::function<bool()>& done,
                      qint64 patienceMs = 60'000) {
  Gap gap;
  QEventLoop loop;
  QElapsedTimer clock;
  qint64 last = 0;
  bool started = false;
  bool late = false;
  QTimer meter;
  meter.setTimerType(Qt::PreciseTimer);
  meter.setInterval(1);
  QObject::connect(&meter, &QTimer::timeout, [&] {
    const qint64 now = clock.nsecsElapsed();
    gap.longestMs = std::max(gap.longestMs, static_cast<double>(now - last) / 1e6);
    last = now;
    if (!started) {
      started = true;
      QElapsedTimer held;
      held.start();
      start();
      gap.startMs = static_cast<double>(held.nsecsElapsed()) / 1e6;
      // The next tick measures the gap the start made, even when it did all the work.
      return;
    }
    if (done()) loop.quit();
    if (now > patienceMs * 1'000'000) {
      late = true;
      loop.quit();
    }
  });
  clock.start();
  meter.start();
  loop.exec();
  meter.stop();
  gap.totalMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
  if (late) throw std::runtime_error("the work did not end in time");
  return gap;
}

}  // namespace windrel::bench
