// What the trend chart keeps between events, shared by its files: the trace and span shown,
// the gesture under way and the pacing of its requests. Private to the chart.
#pragma once

#include <QMouseEvent>
#include <QPointF>
#include <QString>
#include <QTimer>
#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "JournalSamples.h"
#include "TrendChart.h"
#include "TrendRowChanges.h"
#include "TrendSpan.h"

namespace windrel::trends::chart {

// A gesture asks for its span at most this often: the journal's read of a long span takes
// tens of milliseconds, and a finger moves the span on every pixel.
inline constexpr int REQUEST_INTERVAL_MS = 80;
// One notch of a mouse wheel zooms by this factor.
inline constexpr double WHEEL_ZOOM = 1.25;
inline constexpr int WHEEL_NOTCH = 120;
// An arrow key pans by this share of the span; + and - zoom by this factor.
inline constexpr int KEY_PAN_SHARE = 10;
inline constexpr double KEY_ZOOM = 1.25;
// Row changes closer than this to their neighbours get a tick in the row strip, not a line.
inline constexpr int ROW_LINE_SPACING = 6;
inline constexpr int ROW_TICK = 5;

inline double Ms(std::chrono::nanoseconds length) {
  return std::chrono::duration<double, std::milli>(length).count();
}

inline QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace windrel::trends::chart

namespace windrel::trends {

struct TrendChart::State {
  journal::SampleTrace trace;
  TrendSpan limits;
  TrendSpan span;  // shown: the trace's own, or where a gesture has moved it since
  std::array<std::optional<journal::SampleRange>, TREND_LANE_COUNT> extents;
  std::vector<RowChange> rowChanges;
  std::optional<journal::Time> marked;

  enum class Gesture { None, Pressed, Panning, Pinching };
  Gesture gesture = Gesture::None;
  QPointF pressedAt;
  TrendSpan startSpan;
  // A pinch: the fingers' distance when it began, and the time under their middle then.
  double startDistance = 1.0;
  journal::Time pinchAnchor;

  QTimer pacer;
  bool requestWaiting = false;
  TrendSpan lastRequested;
};

}  // namespace windrel::trends
