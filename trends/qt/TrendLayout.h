// Where the trend chart's parts go in its widget: the strip of row numbers at the top, the
// three lanes below one another (each under its title line) sharing the plot's columns, the
// value labels at their left and the time labels under the last.
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QSize>
#include <array>

namespace windrel::trends {

enum class TrendLane { SpindleSpeed, TraversePosition, Layer };
inline constexpr int TREND_LANE_COUNT = 3;

struct TrendLayout {
  QRect rowStrip;  // the row numbers, over the plot's columns
  std::array<QRect, TREND_LANE_COUNT> titles;
  std::array<QRect, TREND_LANE_COUNT> lanes;  // where each lane draws its values
  QRect timeLabels;                           // under the last lane, over the plot's columns
  // The columns every lane shares (one per bucket), from the row strip to the last lane.
  QRect plot;

  const QRect& Lane(TrendLane lane) const { return lanes[static_cast<int>(lane)]; }
};

// The layout for a widget of `size` whose text is measured by `metrics`.
TrendLayout LayOutTrendChart(QSize size, const QFontMetrics& metrics);

}  // namespace windrel::trends
