// The trend chart: spindle speed, traverse position and layer over time, one lane each on a
// shared time axis, drawn from a bucketed trace (the least and the greatest value of each pixel
// column joined by a vertical stroke, so a spike is never hidden and 8 hours draw as fast as 8
// minutes). A bucket without a value is a gap in its lane, never a zero. The recipe's row
// changes (where the current row's value changes) are marked across the lanes with the row's
// number.
//
// The operator moves the shown span by mouse (drag pans, the wheel zooms around the pointer)
// and by touch (one finger pans, two fingers pinch); the chart then stretches what it has and
// asks for the new span through SpanRequested, and the view reads that span from the journal
// and hands the trace back with SetTrace. A tap or click (without moving) marks that time and
// shows the values of its column. With the keyboard focus, the arrow keys pan and +/- zoom.
#pragma once

#include <QWidget>
#include <memory>
#include <optional>

#include "JournalSamples.h"
#include "TrendLayout.h"
#include "TrendSpan.h"

class QPainter;
class QTouchEvent;

namespace windrel::trends {

class ColumnMap;

class TrendChart : public QWidget {
  Q_OBJECT

 public:
  explicit TrendChart(QWidget* parent = nullptr);
  ~TrendChart() override;

  // The trace to draw; its from/to is the span shown (while a drag or pinch is still moving the
  // span, the trace is drawn into the span moved to, which the gesture's end asks for). The
  // limits keep pans and zooms inside what can be read (a coil's RUN COIL to its end; the
  // journal's oldest sample to now).
  void SetTrace(journal::SampleTrace trace, const TrendSpan& limits);
  const journal::SampleTrace& Trace() const;
  TrendSpan Span() const;

  // Zooming by the view's buttons, around the middle of the span shown.
  void ZoomBy(double factor);

  // The number of buckets to ask the journal for: one per pixel column of the plot.
  int PlotColumns() const;

  // The time marked by the last tap and the text of its values ("" when none is marked).
  std::optional<journal::Time> MarkedTime() const;
  QString MarkedValuesText() const;

  // Where the plot's columns are (the first is PlotRect().left()), and each lane's values.
  QRect PlotRect() const;
  QRect LaneRect(TrendLane lane) const;

 signals:
  // The operator panned or zoomed to `span`; also the span shown when the plot's width changed,
  // so that the trace is read again with one bucket per column.
  void SpanRequested(windrel::trends::TrendSpan span);
  // A tap or click marked a time (its values are in MarkedValuesText).
  void TimeMarked(windrel::journal::Time time);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool event(QEvent* event) override;

 private:
  TrendLayout Layout() const;
  // The time at `x` in the span shown.
  journal::Time TimeAt(double x) const;
  void ShowSpan(const TrendSpan& span);
  // Asks for the span shown: at once when nothing was asked for lately, else once the pace
  // allows (with the latest span then).
  void RequestPaced();
  // Asks for the span shown now, unless it was the last asked for: a gesture's end.
  void RequestNow();
  void SendRequest();
  void Mark(double x);
  // A mouse button or one finger: a tap marks, a move pans.
  void BeginPress(QPointF at);
  void MovePress(QPointF at);
  void EndPress(QPointF at);
  void Touched(QTouchEvent* event);
  void PaintRowChanges(QPainter& painter, const TrendLayout& layout,
                       const ColumnMap& columns) const;
  void PaintMark(QPainter& painter, const TrendLayout& layout, const ColumnMap& columns) const;
  // Keeps the accessible description to what is shown, for a screen reader.
  void Describe();

  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace windrel::trends
