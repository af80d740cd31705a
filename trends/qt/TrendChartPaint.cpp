// Painting the chart: its lanes, axes, row changes and the marked time, and the summary that
// screen readers read.
#include "TrendChart.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>

#include "TrendAxisTicks.h"
#include "TrendLanes.h"
#include "TrendLayout.h"
#include "TrendPalette.h"
#include "TrendReadout.h"
#include "TrendRowChanges.h"

#include "TrendChartState.h"

namespace windrel::trends {

using namespace chart;
using std::chrono::milliseconds;

void TrendChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TrendLayout layout = Layout();
  const State& s = *state_;
  painter.fillRect(rect(), BACKGROUND_COLOR);
  // Built once per paint; grid, row changes, values and the mark all place x through it.
  const ColumnMap columns(s.trace, s.span, layout.plot.left(), layout.plot.width());
  const QFontMetrics metrics = fontMetrics();
  const int line = metrics.height();

  // The time axis: grid lines across every lane, labels under the last.
  const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00"));
  // One label per label width plus 24 px, at least one: 600 px with 56 px labels asks for 7.
  const TimeTicks ticks =
      TimeTicksFor(s.span.from, s.span.to, std::max(1, layout.plot.width() / (labelWidth + 24)));
  painter.setPen(TEXT_COLOR);
  for (Time tick : ticks.ticks) {
    const int x = static_cast<int>(std::floor(columns.TimeX(tick)));
    painter.setPen(GRID_COLOR);
    for (const QRect& lane : layout.lanes) painter.drawLine(x, lane.top(), x, lane.bottom());
    painter.setPen(TEXT_COLOR);
    // Twice the label's width, centred on the tick, so the label is not cut off.
    const QRect label(x - labelWidth, layout.timeLabels.top() + 4, 2 * labelWidth, line);
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                     Text(ClockText(tick, ticks.withSeconds)));
  }

  // Each lane: its title, value grid and labels, frame.
  std::array<ValueScale, TREND_LANE_COUNT> scales;
  QFont titleFont = font();
  titleFont.setBold(true);
  for (int index = 0; index < TREND_LANE_COUNT; ++index) {
    const LaneDescription& lane = DescriptionOf(static_cast<TrendLane>(index));
    const QRect& box = layout.lanes[index];
    if (const auto& extent = s.extents[index]) {
      scales[index] = ScaleFor(extent->least, extent->greatest,
                               std::max(1, box.height() / (line * 2)), lane.finestStep);
      const ValueScale& scale = scales[index];
      // scale.high lands on box.top(), scale.low on the lane's last pixel row.
      const double pixelsPerValue = (box.height() - 1) / (scale.high - scale.low);
      for (double value : scale.ticks) {
        const int y =
            box.top() + static_cast<int>(std::lround((scale.high - value) * pixelsPerValue));
        painter.setPen(GRID_COLOR);
        painter.drawLine(box.left(), y, box.right(), y);
        painter.setPen(TEXT_COLOR);
        painter.drawLine(box.left() - 5, y, box.left() - 1, y);
        const QRect label(0, y - line / 2, box.left() - 8, line);
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, Text(TickLabel(value, scale)));
      }
    }
    painter.setPen(FRAME_COLOR);
    painter.setBrush(Qt::NoBrush);
    // The frame sits one pixel outside the lane on each side, leaving the inside to the grid and
    // values.
    painter.drawRect(box.adjusted(-1, -1, 0, 0));
  }

  // Drawn before titles and values so that those cover the change lines.
  PaintRowChanges(painter, layout, columns);
  // Titles over the row lines, so that they stay readable where rows change often.
  for (int index = 0; index < TREND_LANE_COUNT; ++index) {
    const LaneDescription& lane = DescriptionOf(static_cast<TrendLane>(index));
    const QString title = QString::fromUtf8(lane.title);
    const QRect& titleBox = layout.titles[index];
    // Clears only the title's width plus half a line, keeping row lines elsewhere in the title
    // row.
    const QRect behind(titleBox.left(), titleBox.top(),
                       QFontMetrics(titleFont).horizontalAdvance(title) + line / 2,
                       titleBox.height() - 1);  // the lane's frame is its last row
    painter.fillRect(behind, BACKGROUND_COLOR);
    painter.setFont(titleFont);
    painter.setPen(lane.color);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignBottom, title);
  }
  painter.setFont(font());

  // The values, over the grid and the row lines.
  for (int index = 0; index < TREND_LANE_COUNT; ++index) {
    // No extent means no scale, so the lane draws no values.
    if (!s.extents[index]) continue;
    const LaneDescription& lane = DescriptionOf(static_cast<TrendLane>(index));
    PaintLaneTrace(painter, layout.lanes[index], s.trace, lane.series, scales[index], columns,
                   lane.color);
  }

  // A trace with no filled buckets gets a centred notice over all lanes.
  if (s.trace.filled.empty()) {
    QFont notice = font();
    notice.setBold(true);
    painter.setFont(notice);
    painter.setPen(TEXT_COLOR);
    painter.drawText(QRect(QPoint(layout.plot.left(), layout.lanes.front().top()),
                           QPoint(layout.plot.right(), layout.lanes.back().bottom())),
                     Qt::AlignCenter, QStringLiteral("No samples in this span"));
    painter.setFont(font());
  }

  // Last, so the cursor and its box sit on top.
  if (s.marked) PaintMark(painter, layout, columns);
}

void TrendChart::PaintRowChanges(QPainter& painter, const TrendLayout& layout,
                                 const ColumnMap& columns) const {
  const std::vector<RowChange>& changes = state_->rowChanges;
  const QFontMetrics metrics = fontMetrics();
  const int line = metrics.height();
  const int laneBottom = layout.lanes.back().bottom();
  const int stripBottom = layout.rowStrip.bottom();
  std::vector<int> xs;
  xs.reserve(changes.size());
  for (const RowChange& change : changes) xs.push_back(columns.BucketColumn(change.bucket));

  // A change gets its line across the lanes where it stands apart; where rows change every few
  // pixels, lines would cover the values, so there the strip has a tick for each.
  std::vector<QLine> lines;
  int labelsEnd = layout.rowStrip.left() - 1;
  painter.setPen(TEXT_COLOR);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const int x = xs[i];
    // Off-plot changes draw nothing but still count as neighbours for spacing.
    if (x < layout.plot.left() || x > layout.plot.right()) continue;
    // Example: x 100, 103, 200: the first two get 5 px ticks in the strip; 200 gets a full line
    // down to the last lane's bottom.
    const bool apart = (i == 0 || x - xs[i - 1] >= ROW_LINE_SPACING) &&
                       (i + 1 == changes.size() || xs[i + 1] - x >= ROW_LINE_SPACING);
    lines.emplace_back(x, stripBottom - (apart ? 2 : ROW_TICK), x,
                       apart ? laneBottom : stripBottom);
    const QString row = QString::number(changes[i].row);
    const int width = metrics.horizontalAdvance(row);
    // Clamped to keep the number inside the strip.
    const int left =
        std::clamp(x - width / 2, layout.rowStrip.left(), layout.rowStrip.right() - width);
    // A label crowding the previous one is dropped; its line or tick stays.
    if (left <= labelsEnd + line / 2) continue;
    painter.drawText(QRect(left, layout.rowStrip.top(), width, line), Qt::AlignCenter, row);
    labelsEnd = left + width;
  }
  painter.drawText(QRect(0, layout.rowStrip.top(), layout.rowStrip.left() - 8, line),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Row"));
  painter.setPen(ROW_CHANGE_COLOR);
  // All lines are drawn in one call, after the labels.
  painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void TrendChart::PaintMark(QPainter& painter, const TrendLayout& layout,
                           const ColumnMap& columns) const {
  const State& s = *state_;
  const int x = static_cast<int>(std::floor(columns.TimeX(*s.marked)));
  // A mark outside the plot draws nothing.
  if (x < layout.plot.left() || x > layout.plot.right()) return;
  const int top = layout.lanes.front().top();
  const int bottom = layout.lanes.back().bottom();
  painter.fillRect(QRect(x, top, 2, bottom - top + 1), CURSOR_COLOR);

  // The values beside the cursor, on the side with room.
  const QFontMetrics metrics = fontMetrics();
  QStringList lines;
  int width = 0;
  for (const std::string& part : ReadoutParts(s.trace, *s.marked)) {
    lines.push_back(Text(part));
    width = std::max(width, metrics.horizontalAdvance(lines.back()));
  }
  const int pad = metrics.height() / 3;
  QRect box(0, top + pad, width + 2 * pad,
            static_cast<int>(lines.size()) * metrics.height() + 2 * pad);
  // The box goes 8 px right of the cursor when it fits before the plot's right edge, otherwise 8
  // px to its left, but never starting left of the plot.
  if (x + 8 + box.width() <= layout.plot.right()) {
    box.moveLeft(x + 8);
  } else {
    box.moveRight(std::max(layout.plot.left() + box.width(), x - 8));
  }
  painter.setPen(CURSOR_COLOR);
  // Mostly opaque white over the lines beneath.
  painter.setBrush(QColor(255, 255, 255, 220));
  painter.drawRect(box);
  painter.setPen(TEXT_COLOR);
  int y = box.top() + pad;
  for (const QString& text : lines) {
    painter.drawText(QRect(box.left() + pad, y, width, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, text);
    y += metrics.height();
  }
}

void TrendChart::Describe() {
  const State& s = *state_;
  // Both ends with seconds, unlike the axis labels.
  QString text = QStringLiteral("From %1 to %2.")
                     .arg(Text(ClockText(s.span.from, true)), Text(ClockText(s.span.to, true)));
  if (s.trace.filled.empty()) {
    text += QStringLiteral(" No samples in this span.");
  } else {
    for (int index = 0; index < TREND_LANE_COUNT; ++index) {
      const journal::SampleSeries series = DescriptionOf(static_cast<TrendLane>(index)).series;
      text += QLatin1Char(' ') + Text(SeriesName(series)) + QLatin1Char(' ');
      // A lane without an extent reads "no reading".
      text += s.extents[index] ? Text(ValueText(series, *s.extents[index], " to "))
                               : QStringLiteral("no reading");
      text += QLatin1Char('.');
    }
    // The count covers every row change of the trace, including those outside the plot's columns.
    text += QStringLiteral(" %1 row changes.").arg(s.rowChanges.size());
  }
  if (s.marked) text += QStringLiteral(" Marked: ") + MarkedValuesText();
  setAccessibleDescription(text);
}

}  // namespace windrel::trends
