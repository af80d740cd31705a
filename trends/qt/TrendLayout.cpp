#include "TrendLayout.h"

#include <algorithm>

namespace windrel::trends {

TrendLayout LayOutTrendChart(QSize size, const QFontMetrics& metrics) {
  TrendLayout layout;
  const int line = metrics.height();
  // Room for the widest value label a lane shows (a spindle speed of five digits with a
  // decimal and a sign) and its tick.
  const int left = metrics.horizontalAdvance(QStringLiteral("-00000.0")) + line / 2 + 6;
  // Half a time label, so that the last one still fits.
  const int right = std::max(12, metrics.horizontalAdvance(QStringLiteral("00:00:00")) / 2 + 2);
  const int width = std::max(1, size.width() - left - right);

  int top = 2;
  layout.rowStrip = QRect(left, top, width, line + 6);
  top = layout.rowStrip.bottom() + 1;
  const int timeHeight = line + 10;
  const int titleHeight = line + 4;
  const int laneGap = line / 2;
  const int bottom = size.height() - timeHeight;
  const int laneHeight = std::max(
      8, (bottom - top - TREND_LANE_COUNT * titleHeight - (TREND_LANE_COUNT - 1) * laneGap) /
             TREND_LANE_COUNT);
  for (int lane = 0; lane < TREND_LANE_COUNT; ++lane) {
    if (lane > 0) top += laneGap;
    layout.titles[lane] = QRect(left, top, width, titleHeight);
    top += titleHeight;
    layout.lanes[lane] = QRect(left, top, width, laneHeight);
    top += laneHeight;
  }
  layout.timeLabels = QRect(left, top, width, timeHeight);
  layout.plot = QRect(QPoint(left, layout.rowStrip.top()), QPoint(left + width - 1, top - 1));
  return layout;
}

}  // namespace windrel::trends
