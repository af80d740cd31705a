#include "TrendChart.h"

#include <QTimer>
#include <algorithm>
#include <cmath>

#include "TrendLanes.h"
#include "TrendLayout.h"
#include "TrendReadout.h"
#include "TrendRowChanges.h"

#include "TrendChartState.h"

namespace windrel::trends {

using namespace chart;
using std::chrono::milliseconds;

TrendChart::TrendChart(QWidget* parent) : QWidget(parent), state_(std::make_unique<State>()) {
  setAccessibleName(QStringLiteral("Trend chart"));
  setAttribute(Qt::WA_AcceptTouchEvents);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 240);
  state_->pacer.setSingleShot(true);
  state_->pacer.setInterval(REQUEST_INTERVAL_MS);
  connect(&state_->pacer, &QTimer::timeout, this, [this] {
    if (!state_->requestWaiting) return;
    state_->requestWaiting = false;
    SendRequest();
    state_->pacer.start();
  });
  Describe();
}

TrendChart::~TrendChart() = default;

void TrendChart::SetTrace(journal::SampleTrace trace, const TrendSpan& limits) {
  State& s = *state_;
  s.trace = std::move(trace);
  s.limits = limits;
  for (int lane = 0; lane < TREND_LANE_COUNT; ++lane) {
    s.extents[lane] = ExtentOf(s.trace, DescriptionOf(static_cast<TrendLane>(lane)).series);
  }
  s.rowChanges = RowChanges(s.trace);
  const TrendSpan traced{s.trace.from, s.trace.to};
  // A trace read for a span the finger or the wheel has already left would pull the chart back
  // under it; while a gesture runs, or a newer span waits to be asked for, it only fills in what
  // is shown.
  const bool moving = s.gesture == State::Gesture::Panning || s.gesture == State::Gesture::Pinching;
  if (!moving && !s.requestWaiting) {
    s.span = traced;
    s.lastRequested = traced;
  }
  Describe();
  update();
}

const journal::SampleTrace& TrendChart::Trace() const {
  return state_->trace;
}
TrendSpan TrendChart::Span() const {
  return state_->span;
}

void TrendChart::ZoomBy(double factor) {
  const TrendSpan& span = state_->span;
  ShowSpan(Zoom(span, factor, span.from + (span.to - span.from) / 2, state_->limits));
  RequestNow();
}

int TrendChart::PlotColumns() const {
  return Layout().plot.width();
}

QRect TrendChart::PlotRect() const {
  return Layout().plot;
}

QRect TrendChart::LaneRect(TrendLane lane) const {
  return Layout().Lane(lane);
}

std::optional<journal::Time> TrendChart::MarkedTime() const {
  return state_->marked;
}

QString TrendChart::MarkedValuesText() const {
  if (!state_->marked) return {};
  return Text(ReadoutText(state_->trace, *state_->marked));
}

TrendLayout TrendChart::Layout() const {
  return LayOutTrendChart(size(), fontMetrics());
}

journal::Time TrendChart::TimeAt(double x) const {
  const QRect plot = Layout().plot;
  const TrendSpan& span = state_->span;
  const double share = (x - plot.left()) / std::max(plot.width(), 1);
  // Whole milliseconds, as spans are kept.
  return span.from + std::chrono::round<milliseconds>(
                         std::chrono::duration<double, std::milli>(share * Ms(span.Length())));
}

void TrendChart::ShowSpan(const TrendSpan& span) {
  if (span == state_->span) return;
  state_->span = span;
  Describe();
  update();
}

void TrendChart::RequestPaced() {
  if (state_->span == state_->lastRequested) return;
  if (state_->pacer.isActive()) {
    state_->requestWaiting = true;
    return;
  }
  SendRequest();
  state_->pacer.start();
}

void TrendChart::RequestNow() {
  state_->pacer.stop();
  state_->requestWaiting = false;
  if (state_->span != state_->lastRequested) SendRequest();
}

void TrendChart::SendRequest() {
  state_->lastRequested = state_->span;
  emit SpanRequested(state_->span);
}

void TrendChart::Mark(double x) {
  const QRect plot = Layout().plot;
  if (x < plot.left() || x >= plot.left() + plot.width()) return;
  // The middle of the column tapped: the bucket drawn there holds it.
  const int column = static_cast<int>(std::floor(x)) - plot.left();
  state_->marked = TimeAt(plot.left() + column + 0.5);
  Describe();
  update();
  emit TimeMarked(*state_->marked);
}

void TrendChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The trace has a bucket per column of the old width; ask for the span again at the new one.
  const journal::SampleTrace& trace = state_->trace;
  if (trace.buckets > 0 && trace.from < trace.to && PlotColumns() != trace.buckets) {
    state_->lastRequested = {};
    RequestPaced();
  }
}

}  // namespace windrel::trends
