#include "TrendChart.h"

#include <QPaintEvent>
#include <QPainter>

#include "TrendPalette.h"

namespace windrel::trends {

namespace {

using journal::SampleSeries;

struct LaneInfo {
  const char* title;
  SampleSeries series;
  QColor color;
};

const LaneInfo LANES[] = {
    {"Spindle speed (rpm)", SampleSeries::SpindleSpeed, SPINDLE_SPEED_COLOR},
    {"Traverse position (in)", SampleSeries::TraversePosition, TRAVERSE_POSITION_COLOR},
    {"Layer", SampleSeries::Layer, LAYER_COLOR},
};

}  // namespace

struct TrendChart::State {
  journal::SampleTrace trace;
  TrendSpan limits;
  TrendSpan span;
};

TrendChart::TrendChart(QWidget* parent) : QWidget(parent), state_(std::make_unique<State>()) {
  setAccessibleName(QStringLiteral("Trend chart"));
}

TrendChart::~TrendChart() = default;

void TrendChart::SetTrace(journal::SampleTrace trace, const TrendSpan& limits) {
  state_->trace = std::move(trace);
  state_->limits = limits;
  state_->span = {state_->trace.from, state_->trace.to};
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
  const journal::Time middle = span.from + (span.to - span.from) / 2;
  state_->span = Zoom(span, factor, middle, state_->limits);
  update();
  emit SpanRequested(state_->span);
}

int TrendChart::PlotColumns() const {
  return std::max(1, width() - 80);
}

std::optional<journal::Time> TrendChart::MarkedTime() const {
  return std::nullopt;
}
QString TrendChart::MarkedValuesText() const {
  return {};
}

void TrendChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), BACKGROUND_COLOR);
  const int left = 72;
  const int columns = PlotColumns();
  const int laneHeight = height() / 3;
  const journal::SampleTrace& trace = state_->trace;
  for (int lane = 0; lane < 3; ++lane) {
    const QRect box(left, lane * laneHeight + 20, columns, laneHeight - 24);
    painter.setPen(TEXT_COLOR);
    painter.drawText(left, lane * laneHeight + 16, QString::fromUtf8(LANES[lane].title));
    painter.setPen(FRAME_COLOR);
    painter.drawRect(box);
    double least = 0.0;
    double greatest = 0.0;
    bool any = false;
    for (const journal::SampleBucket& bucket : trace.filled) {
      if (const auto& value = bucket[LANES[lane].series]) {
        least = any ? std::min(least, value->least) : value->least;
        greatest = any ? std::max(greatest, value->greatest) : value->greatest;
        any = true;
      }
    }
    if (!any || trace.buckets <= 0) continue;
    const double margin = greatest > least ? (greatest - least) * 0.05 : 1.0;
    least -= margin;
    greatest += margin;
    auto y = [&](double v) {
      return box.bottom() - static_cast<int>((v - least) / (greatest - least) * box.height());
    };
    painter.setPen(Qt::NoPen);
    painter.setBrush(LANES[lane].color);
    for (const journal::SampleBucket& bucket : trace.filled) {
      if (const auto& value = bucket[LANES[lane].series]) {
        const int x = left + bucket.index * columns / trace.buckets;
        const int top = y(value->greatest);
        painter.drawRect(x, top, 1, std::max(2, y(value->least) - top + 1));
      }
    }
    painter.setBrush(Qt::NoBrush);
  }
}

void TrendChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
}
void TrendChart::mousePressEvent(QMouseEvent* event) {
  QWidget::mousePressEvent(event);
}
void TrendChart::mouseMoveEvent(QMouseEvent* event) {
  QWidget::mouseMoveEvent(event);
}
void TrendChart::mouseReleaseEvent(QMouseEvent* event) {
  QWidget::mouseReleaseEvent(event);
}
void TrendChart::wheelEvent(QWheelEvent* event) {
  QWidget::wheelEvent(event);
}
bool TrendChart::event(QEvent* event) {
  return QWidget::event(event);
}

}  // namespace windrel::trends
