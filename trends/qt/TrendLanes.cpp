#include "TrendLanes.h"

#include <QLineF>
#include <algorithm>
#include <cmath>
#include <vector>

#include "TrendBuckets.h"
#include "TrendPalette.h"

namespace windrel::trends {

namespace {

using journal::SampleSeries;
using std::chrono::duration;

double Ms(std::chrono::nanoseconds length) {
  return duration<double, std::milli>(length).count();
}

// One column's stroke as it grows: its own range, the ranges of other buckets in the same
// column (a trace squeezed by a zoom out) and the half-way points towards its neighbours.
struct Stroke {
  int x = 0;
  double top = 0.0;
  double bottom = 0.0;
};

// A bucket's value on the lane: its column, y of its greatest (top) and least (bottom).
struct Mark {
  int x = 0;
  double top = 0.0;
  double bottom = 0.0;
  double Middle() const { return (top + bottom) / 2.0; }
};

class StrokeCollector {
 public:
  StrokeCollector(const QRect& lane) : lane_(lane) {}

  // `before` is the neighbour `mark` is joined to, if any.
  void Add(const Mark& mark, const Mark* before) {
    if (before) {
      Join(*before, mark);
    } else {
      Flush();
      Start(mark);
    }
  }

  void Flush() {
    if (!stroke_) return;
    if (stroke_->x >= lane_.left() && stroke_->x <= lane_.right()) {
      // Whole pixels, at least two high so that a flat line is not a hairline.
      int top = static_cast<int>(std::floor(stroke_->top));
      int bottom = static_cast<int>(std::floor(stroke_->bottom));
      if (bottom - top < 1) {
        bottom = top + 1;
      }
      rects_.emplace_back(stroke_->x, top, 1, bottom - top + 1);
    }
    stroke_.reset();
  }

  const std::vector<QRect>& Rects() const { return rects_; }
  const std::vector<QLineF>& Lines() const { return lines_; }

 private:
  void Start(const Mark& mark) { stroke_ = Stroke{mark.x, mark.top, mark.bottom}; }

  void Join(const Mark& before, const Mark& mark) {
    if (mark.x == before.x) {
      // Both in one column: it shows the union.
      stroke_->top = std::min(stroke_->top, mark.top);
      stroke_->bottom = std::max(stroke_->bottom, mark.bottom);
      return;
    }
    // Each end of the join is the point of its range nearest to the other's middle: the
    // edges facing each other when the ranges are apart, one level when they overlap.
    const double from = std::clamp(mark.Middle(), before.top, before.bottom);
    const double to = std::clamp(before.Middle(), mark.top, mark.bottom);
    if (mark.x == before.x + 1) {
      // Neighbouring columns meet half-way, each stroke reaching for the other, so the join
      // stays inside the two columns.
      const double middle = (from + to) / 2.0;
      stroke_->top = std::min(stroke_->top, middle);
      stroke_->bottom = std::max(stroke_->bottom, middle);
      Flush();
      Start(mark);
      stroke_->top = std::min(stroke_->top, middle);
      stroke_->bottom = std::max(stroke_->bottom, middle);
      return;
    }
    // Columns apart (a trace stretched by a zoom in): a line between them.
    Flush();
    lines_.emplace_back(before.x + 0.5, from + 0.5, mark.x + 0.5, to + 0.5);
    Start(mark);
  }

  QRect lane_;
  std::optional<Stroke> stroke_;
  std::vector<QRect> rects_;
  std::vector<QLineF> lines_;
};

}  // namespace

const LaneDescription& DescriptionOf(TrendLane lane) {
  static const LaneDescription LANES[TREND_LANE_COUNT] = {
      {"Spindle speed (rpm)", SampleSeries::SpindleSpeed, SPINDLE_SPEED_COLOR, 0.0},
      {"Traverse position (in)", SampleSeries::TraversePosition, TRAVERSE_POSITION_COLOR, 0.0},
      {"Layer", SampleSeries::Layer, LAYER_COLOR, 1.0},
  };
  return LANES[static_cast<int>(lane)];
}

std::optional<journal::SampleRange> ExtentOf(const journal::SampleTrace& trace,
                                             SampleSeries series) {
  std::optional<journal::SampleRange> extent;
  for (const journal::SampleBucket& bucket : trace.filled) {
    const auto& value = bucket[series];
    if (!value) continue;
    if (!extent) {
      extent = *value;
    } else {
      extent->least = std::min(extent->least, value->least);
      extent->greatest = std::max(extent->greatest, value->greatest);
    }
  }
  return extent;
}

ColumnMap::ColumnMap(const journal::SampleTrace& trace, const TrendSpan& shown, int left,
                     int columns)
    : left_(left), shownFrom_(shown.from) {
  const double shownMs = std::max(Ms(shown.to - shown.from), 1.0);
  pixelsPerMs_ = columns / shownMs;
  bucketOrigin_ = left + Ms(trace.from - shown.from) * pixelsPerMs_;
  bucketWidth_ = trace.buckets > 0 ? Ms(trace.to - trace.from) * pixelsPerMs_ / trace.buckets : 0.0;
}

int ColumnMap::BucketColumn(int index) const {
  const double x = BucketX(index);
  // Far outside the plot every column is as good as another; keep clear of int overflow.
  return static_cast<int>(std::floor(std::clamp(x, -1e6, 1e6)));
}

double ColumnMap::TimeX(Time time) const {
  return left_ + Ms(time - shownFrom_) * pixelsPerMs_;
}

void PaintLaneTrace(QPainter& painter, const QRect& lane, const journal::SampleTrace& trace,
                    SampleSeries series, const ValueScale& scale, const ColumnMap& columns,
                    const QColor& color) {
  if (trace.buckets <= 0 || lane.height() < 2) return;
  const double pixelsPerValue = (lane.height() - 1) / (scale.high - scale.low);
  const auto y = [&](double value) { return lane.top() + (scale.high - value) * pixelsPerValue; };

  StrokeCollector strokes(lane);
  Mark before;
  const journal::SampleBucket* beforeBucket = nullptr;  // the last that held the value
  for (const journal::SampleBucket& bucket : trace.filled) {
    const auto& value = bucket[series];
    if (!value) {
      beforeBucket = nullptr;
      continue;
    }
    const Mark mark{columns.BucketColumn(bucket.index), y(value->greatest), y(value->least)};
    strokes.Add(mark, beforeBucket && Neighbours(*beforeBucket, bucket) ? &before : nullptr);
    before = mark;
    beforeBucket = &bucket;
  }
  strokes.Flush();

  painter.save();
  painter.setClipRect(lane);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRects(strokes.Rects().data(), static_cast<int>(strokes.Rects().size()));
  if (!strokes.Lines().empty()) {
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(color, 2.0));
    painter.drawLines(strokes.Lines().data(), static_cast<int>(strokes.Lines().size()));
  }
  painter.restore();
}

}  // namespace windrel::trends
