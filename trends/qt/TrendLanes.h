// What each lane of the trend chart shows and how its values are drawn: every bucket of the
// trace is a column with a stroke from its least to its greatest value, and neighbouring
// columns are joined, so that a flat stretch reads as a line and a spike of one bucket stays
// in sight. A bucket without the value, or a stretch without samples (see NEIGHBOURING_SAMPLES),
// is a gap: no stroke and no join across it.
#pragma once

#include <QColor>
#include <QPainter>
#include <QRect>
#include <optional>

#include "JournalSamples.h"
#include "TrendAxisTicks.h"
#include "TrendLayout.h"
#include "TrendSpan.h"

namespace windrel::trends {

struct LaneDescription {
  const char* title;  // what the operator reads over the lane
  journal::SampleSeries series;
  QColor color;
  double finestStep;  // of its value ticks: 1 for the layer, a count
};

const LaneDescription& DescriptionOf(TrendLane lane);

// The least and the greatest value of `series` in `trace`; none when it holds no value of it.
std::optional<journal::SampleRange> ExtentOf(const journal::SampleTrace& trace,
                                             journal::SampleSeries series);

// Where a trace's buckets fall on the plot's columns while it shows `shown`, which is the
// trace's own span unless the operator is moving it and the new span's trace is not read yet:
// then the trace is stretched and shifted to it.
class ColumnMap {
 public:
  ColumnMap(const journal::SampleTrace& trace, const TrendSpan& shown, int left, int columns);

  // The x of the middle of bucket `index`; with the trace's own span, left + index + 0.5.
  double BucketX(int index) const { return bucketOrigin_ + bucketWidth_ * (index + 0.5); }
  // The column that holds bucket `index`.
  int BucketColumn(int index) const;
  // The x of `time`.
  double TimeX(Time time) const;

 private:
  double left_;
  double pixelsPerMs_;
  Time shownFrom_;
  double bucketOrigin_;
  double bucketWidth_;
};

// Paints `series` of `trace` into `lane` on `scale`, in `color`.
void PaintLaneTrace(QPainter& painter, const QRect& lane, const journal::SampleTrace& trace,
                    journal::SampleSeries series, const ValueScale& scale, const ColumnMap& columns,
                    const QColor& color);

}  // namespace windrel::trends
