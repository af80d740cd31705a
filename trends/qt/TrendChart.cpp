/*
 * Draws a trend chart of several lanes from a bucketed sample trace, and turns mouse, wheel, key
 * and touch input into changes of the shown span. Every input goes through ShowSpan, which stores
 * the span, refreshes the accessible description and repaints. It then asks for that span through
 * SpanRequested, paced by a single-shot timer so a moving gesture emits about once per interval,
 * with one last request when the gesture ends. SetTrace brings the read trace back, recomputes
 * each lane's extent and the row changes, and adopts the trace's own span only when no gesture
 * moves and no request waits. Painting stacks time grid, lanes, row changes, titles, values, empty
 * notice and mark, each over the last.
 */
#include "TrendChart.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QTouchEvent>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cmath>

#include "TrendAxisTicks.h"
#include "TrendLanes.h"
#include "TrendLayout.h"
#include "TrendPalette.h"
#include "TrendReadout.h"
#include "TrendRowChanges.h"

namespace windrel::trends {

namespace {

using std::chrono::milliseconds;

// A gesture asks for its span at most this often: the journal's read of a long span takes
// tens of milliseconds, and a finger moves the span on every pixel.
constexpr int REQUEST_INTERVAL_MS = 80;
// One notch of a mouse wheel zooms by this factor.
constexpr double WHEEL_ZOOM = 1.25;
// Qt reports wheel turns in eighths of a degree, and a usual notch is 120 of them. So angleDelta /
// 120 counts notches: 240 gives 1.25^2 = 1.5625.
constexpr int WHEEL_NOTCH = 120;
// An arrow key pans by this share of the span; + and - zoom by this factor.
constexpr int KEY_PAN_SHARE = 10;
constexpr double KEY_ZOOM = 1.25;
// Row changes closer than this to their neighbours get a tick in the row strip, not a line.
constexpr int ROW_LINE_SPACING = 6;
// The height in pixels of a crowded change's tick in the row strip; a change that stands apart
// starts its line only 2 pixels above the strip's bottom.
constexpr int ROW_TICK = 5;

// A duration as fractional milliseconds, for the floating-point pixel arithmetic of pans, pinches
// and TimeAt.
double Ms(std::chrono::nanoseconds length) {
  return std::chrono::duration<double, std::milli>(length).count();
}

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

// The left button of a mouse. A press a touch screen's driver also reports as a mouse's is
// handled once, as the touch it is.
bool LeftMouse(const QMouseEvent* event, Qt::MouseButtons buttons) {
  const QPointingDevice* device = event->pointingDevice();
  if (device && device->type() == QInputDevice::DeviceType::TouchScreen) return false;
  // Press and release pass the one button that changed; moves pass every held button, because a
  // move event's button() is NoButton.
  return buttons & Qt::LeftButton;
}

}  // namespace

// Everything the chart changes at run time; the paint, input and request methods all read and
// write this one instance through state_.
struct TrendChart::State {
  journal::SampleTrace trace;
  // The bounds passed to every Pan and Zoom; only SetTrace replaces them.
  TrendSpan limits;
  TrendSpan span;  // shown: the trace's own, or where a gesture has moved it since
  // One extent per lane, indexed by the TrendLane value; empty when the lane's series has no
  // reading in the trace, which skips that lane's grid, values and extent text.
  std::array<std::optional<journal::SampleRange>, TREND_LANE_COUNT> extents;
  std::vector<RowChange> rowChanges;
  // The tapped time; it outlives later traces and span changes, and PaintMark leaves it undrawn
  // while it lies outside the plot.
  std::optional<journal::Time> marked;

  // Pressed is a button or finger down that has not yet moved the drag distance. It turns into
  // Panning once it has, and a release while still Pressed counts as a tap.
  enum class Gesture { None, Pressed, Panning, Pinching };
  Gesture gesture = Gesture::None;
  // The origin of every pan offset during one press, or where the remaining finger was when a
  // pinch turned into a pan.
  QPointF pressedAt;
  // Pans and pinches derive each new span from this start span, not from the last one shown, so
  // rounding to whole milliseconds does not build up over many moves.
  TrendSpan startSpan;
  // A pinch: the fingers' distance when it began, and the time under their middle then.
  double startDistance = 1.0;
  // The time under the fingers' middle when the pinch began; Zoom keeps it fixed, and the pan that
  // follows keeps it under the middle.
  journal::Time pinchAnchor;

  QTimer pacer;
  // Set when the span changed while the pacer ran; the pacer's timeout then sends the span shown
  // at that moment.
  bool requestWaiting = false;
  // The span last emitted; requests for an equal span are skipped. resizeEvent clears it to force
  // a new one.
  TrendSpan lastRequested;
};

TrendChart::TrendChart(QWidget* parent) : QWidget(parent), state_(std::make_unique<State>()) {
  setAccessibleName(QStringLiteral("Trend chart"));
  // Without this attribute, Qt sends the widget no touch events, and event() would see only the
  // mouse events it synthesises.
  setAttribute(Qt::WA_AcceptTouchEvents);
  // paintEvent fills the whole rect first, so Qt need not clear the background before each paint.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  setMinimumSize(320, 240);
  // Single-shot: each send restarts the timer, so a steady gesture emits once per interval. A
  // timeout with nothing waiting leaves the timer stopped, and the next change then goes out at
  // once.
  state_->pacer.setSingleShot(true);
  state_->pacer.setInterval(REQUEST_INTERVAL_MS);
  connect(&state_->pacer, &QTimer::timeout, this, [this] {
    if (!state_->requestWaiting) return;
    state_->requestWaiting = false;
    SendRequest();
    state_->pacer.start();
  });
  // Sets the description for the empty trace, so a screen reader has text before the first
  // SetTrace.
  Describe();
}

TrendChart::~TrendChart() = default;

void TrendChart::SetTrace(journal::SampleTrace trace, const TrendSpan& limits) {
  State& s = *state_;
  s.trace = std::move(trace);
  s.limits = limits;
  for (int lane = 0; lane < TREND_LANE_COUNT; ++lane) {
    // The extent is computed here once per trace, not in every paint, and is shared by
    // paintEvent's scales and by Describe.
    s.extents[lane] = ExtentOf(s.trace, DescriptionOf(static_cast<TrendLane>(lane)).series);
  }
  s.rowChanges = RowChanges(s.trace);
  const TrendSpan traced{s.trace.from, s.trace.to};
  // A trace read for a span the finger or the wheel has already left would pull the chart back
  // under it; while a gesture runs, or a newer span waits to be asked for, it only fills in what
  // is shown.
  const bool moving = s.gesture == State::Gesture::Panning || s.gesture == State::Gesture::Pinching;
  // Example: a drag has moved the span to 10:05–10:15 while a read of 10:00–10:10 was pending.
  // That trace arrives while Panning, so the chart keeps showing 10:05–10:15 and draws the trace
  // into it.
  if (!moving && !s.requestWaiting) {
    s.span = traced;
    // Taking the trace's span as the last asked for means a later RequestPaced or RequestNow emits
    // nothing until the span really moves.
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

// Asks at once instead of through the pacer, since a button press is one step with no follow-up
// move to wait for.
void TrendChart::ZoomBy(double factor) {
  const TrendSpan& span = state_->span;
  ShowSpan(Zoom(span, factor, span.from + (span.to - span.from) / 2, state_->limits));
  RequestNow();
}

// The layout is recomputed from the current size and font on every call, so this follows resizes
// with no cached state.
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

// Maps x linearly across the plot, share 0 at its left edge. Example: plot left 60, width 600,
// span 10:00–10:10; x 360 gives share 0.5 and so 10:05:00. An x outside the plot gives a time
// outside the span, and the width is clamped to 1 so an empty plot does not divide by zero.
journal::Time TrendChart::TimeAt(double x) const {
  const QRect plot = Layout().plot;
  const TrendSpan& span = state_->span;
  const double share = (x - plot.left()) / std::max(plot.width(), 1);
  // Whole milliseconds, as spans are kept.
  return span.from + std::chrono::round<milliseconds>(
                         std::chrono::duration<double, std::milli>(share * Ms(span.Length())));
}

// An equal span returns early, so moves held at a limit by Pan or Zoom cause no repaint and no new
// description.
void TrendChart::ShowSpan(const TrendSpan& span) {
  if (span == state_->span) return;
  state_->span = span;
  Describe();
  update();
}

// Example: the first move sends at once and starts the 80 ms pacer. The moves after it within
// those 80 ms only set requestWaiting, and the timeout sends the latest span and starts the pacer
// again.
void TrendChart::RequestPaced() {
  if (state_->span == state_->lastRequested) return;
  if (state_->pacer.isActive()) {
    state_->requestWaiting = true;
    return;
  }
  SendRequest();
  state_->pacer.start();
}

// Stopping the pacer drops any waiting request; the current span replaces it and is sent only if
// it differs from the last one asked for.
void TrendChart::RequestNow() {
  state_->pacer.stop();
  state_->requestWaiting = false;
  if (state_->span != state_->lastRequested) SendRequest();
}

void TrendChart::SendRequest() {
  // Recorded before the emit, so the next RequestPaced or RequestNow compares against this span.
  state_->lastRequested = state_->span;
  emit SpanRequested(state_->span);
}

void TrendChart::Mark(double x) {
  const QRect plot = Layout().plot;
  // Only x in [plot.left(), plot.left() + width) marks; a release outside the plot leaves the old
  // mark.
  if (x < plot.left() || x >= plot.left() + plot.width()) return;
  // The middle of the column tapped: the bucket drawn there holds it.
  const int column = static_cast<int>(std::floor(x)) - plot.left();
  state_->marked = TimeAt(plot.left() + column + 0.5);
  Describe();
  update();
  // Emitted after the state, description and repaint are updated, so a slot reading
  // MarkedValuesText gets the new time's values.
  emit TimeMarked(*state_->marked);
}

// Records only where the press began and the span then; nothing shown changes until the press
// moves or ends.
void TrendChart::BeginPress(QPointF at) {
  State& s = *state_;
  s.gesture = State::Gesture::Pressed;
  s.pressedAt = at;
  s.startSpan = s.span;
}

void TrendChart::MovePress(QPointF at) {
  State& s = *state_;
  if (s.gesture == State::Gesture::Pressed) {
    const QPointF moved = at - s.pressedAt;
    // Below the platform's drag distance, measured as |dx| + |dy| from the press, the press stays
    // a possible tap.
    if (moved.manhattanLength() < QApplication::startDragDistance()) return;
    s.gesture = State::Gesture::Panning;
  }
  if (s.gesture != State::Gesture::Panning) return;
  // Dragged right, the trace follows the finger: the span moves to earlier times.
  const double columns = std::max(PlotColumns(), 1);
  // Example: a 10-minute span (600000 ms) over 600 columns, dragged 30 px right, gives by = -30000
  // ms, so the span starts 30 s earlier.
  const auto by =
      milliseconds(std::llround(-(at.x() - s.pressedAt.x()) * Ms(s.startSpan.Length()) / columns));
  ShowSpan(Pan(s.startSpan, by, s.limits));
  RequestPaced();
}

// A tap, still Pressed, marks at the release x. A pan or pinch asks at once for where it ended.
// None does nothing, as after a touch cancel.
void TrendChart::EndPress(QPointF at) {
  State& s = *state_;
  const State::Gesture ended = s.gesture;
  s.gesture = State::Gesture::None;
  if (ended == State::Gesture::Pressed) {
    Mark(at.x());
  } else if (ended != State::Gesture::None) {
    RequestNow();
  }
}

void TrendChart::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const TrendLayout layout = Layout();
  const State& s = *state_;
  // The full fill pairs with WA_OpaquePaintEvent: every pixel is painted here, so nothing from the
  // last frame shows through.
  painter.fillRect(rect(), BACKGROUND_COLOR);
  // Built once per paint from the trace, the shown span and the plot's columns; every layer below
  // takes its x positions from it.
  const ColumnMap columns(s.trace, s.span, layout.plot.left(), layout.plot.width());
  const QFontMetrics metrics = fontMetrics();
  const int line = metrics.height();

  // The time axis: grid lines across every lane, labels under the last.
  const int labelWidth = metrics.horizontalAdvance(QStringLiteral("00:00:00"));
  // Asks for at most one label per label width plus 24 px of gap, and at least one. A 600 px plot
  // with 56 px labels asks for 600 / 80 = 7.
  const TimeTicks ticks =
      TimeTicksFor(s.span.from, s.span.to, std::max(1, layout.plot.width() / (labelWidth + 24)));
  painter.setPen(TEXT_COLOR);
  for (Time tick : ticks.ticks) {
    const int x = static_cast<int>(std::floor(columns.TimeX(tick)));
    painter.setPen(GRID_COLOR);
    for (const QRect& lane : layout.lanes) painter.drawLine(x, lane.top(), x, lane.bottom());
    painter.setPen(TEXT_COLOR);
    // The label box is twice the label's width, centred on the tick, so a label stays whole even
    // where its text is a little wider than the sample string.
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
      // Up to one value tick per two text lines of lane height: a 120 px lane with 15 px lines
      // asks for 4.
      scales[index] = ScaleFor(extent->least, extent->greatest,
                               std::max(1, box.height() / (line * 2)), lane.finestStep);
      const ValueScale& scale = scales[index];
      // scale.high maps to box.top() and scale.low to the lane's last pixel row. Example: 101 px
      // of height and a 0–50 scale give 2 px per unit, so 25 falls at top + 50.
      const double pixelsPerValue = (box.height() - 1) / (scale.high - scale.low);
      for (double value : scale.ticks) {
        const int y =
            box.top() + static_cast<int>(std::lround((scale.high - value) * pixelsPerValue));
        painter.setPen(GRID_COLOR);
        painter.drawLine(box.left(), y, box.right(), y);
        painter.setPen(TEXT_COLOR);
        // A 5 px tick outside the lane's left edge, joining each grid line to its label.
        painter.drawLine(box.left() - 5, y, box.left() - 1, y);
        const QRect label(0, y - line / 2, box.left() - 8, line);
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, Text(TickLabel(value, scale)));
      }
    }
    painter.setPen(FRAME_COLOR);
    painter.setBrush(Qt::NoBrush);
    // The frame is drawn one pixel outside the lane on each side, so it never covers grid lines or
    // values inside the lane.
    painter.drawRect(box.adjusted(-1, -1, 0, 0));
  }

  // Row changes come after the grids and before the titles and values, so titles and traces cover
  // the change lines.
  PaintRowChanges(painter, layout, columns);
  // Titles over the row lines, so that they stay readable where rows change often.
  for (int index = 0; index < TREND_LANE_COUNT; ++index) {
    const LaneDescription& lane = DescriptionOf(static_cast<TrendLane>(index));
    const QString title = QString::fromUtf8(lane.title);
    const QRect& titleBox = layout.titles[index];
    // Clears the row lines behind the title's text plus half a line of margin, not the whole title
    // row.
    const QRect behind(titleBox.left(), titleBox.top(),
                       QFontMetrics(titleFont).horizontalAdvance(title) + line / 2,
                       titleBox.height() - 1);  // the lane's frame is its last row
    painter.fillRect(behind, BACKGROUND_COLOR);
    painter.setFont(titleFont);
    painter.setPen(lane.color);
    painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignBottom, title);
  }
  // Resets the font the title loop changed, for the notice and the mark's box.
  painter.setFont(font());

  // The values, over the grid and the row lines.
  for (int index = 0; index < TREND_LANE_COUNT; ++index) {
    // A lane with no reading has no scale, so its values are left out instead of drawn against a
    // default one.
    if (!s.extents[index]) continue;
    const LaneDescription& lane = DescriptionOf(static_cast<TrendLane>(index));
    PaintLaneTrace(painter, layout.lanes[index], s.trace, lane.series, scales[index], columns,
                   lane.color);
  }

  // An empty filled list means the trace has no samples at all; the notice is centred over every
  // lane within the plot's columns.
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

  // The mark is painted last, so its cursor and values box sit over everything else.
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
  // One x per change, kept in a separate list so the spacing test can look at both neighbours of
  // each change.
  for (const RowChange& change : changes) xs.push_back(columns.BucketColumn(change.bucket));

  // A change gets its line across the lanes where it stands apart; where rows change every few
  // pixels, lines would cover the values, so there the strip has a tick for each.
  std::vector<QLine> lines;
  int labelsEnd = layout.rowStrip.left() - 1;
  painter.setPen(TEXT_COLOR);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const int x = xs[i];
    // Changes outside the plot draw nothing, but stay in xs as neighbours in the spacing test.
    if (x < layout.plot.left() || x > layout.plot.right()) continue;
    // Example: changes at x 100, 103 and 200. 100 and 103 are 3 px apart, so both get 5 px ticks
    // in the strip, while 200 gets a line from 2 px above the strip's bottom down to the last
    // lane's bottom.
    const bool apart = (i == 0 || x - xs[i - 1] >= ROW_LINE_SPACING) &&
                       (i + 1 == changes.size() || xs[i + 1] - x >= ROW_LINE_SPACING);
    lines.emplace_back(x, stripBottom - (apart ? 2 : ROW_TICK), x,
                       apart ? laneBottom : stripBottom);
    const QString row = QString::number(changes[i].row);
    const int width = metrics.horizontalAdvance(row);
    // Centred on the change, but clamped so the number stays inside the row strip.
    const int left =
        std::clamp(x - width / 2, layout.rowStrip.left(), layout.rowStrip.right() - width);
    // A label that would start within half a line of the previous label's end is dropped, but its
    // line or tick still draws; labels are kept first come, left to right.
    if (left <= labelsEnd + line / 2) continue;
    painter.drawText(QRect(left, layout.rowStrip.top(), width, line), Qt::AlignCenter, row);
    labelsEnd = left + width;
  }
  painter.drawText(QRect(0, layout.rowStrip.top(), layout.rowStrip.left() - 8, line),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Row"));
  painter.setPen(ROW_CHANGE_COLOR);
  // The lines are collected and drawn in one call after the labels, in the row-change colour.
  painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

void TrendChart::PaintMark(QPainter& painter, const TrendLayout& layout,
                           const ColumnMap& columns) const {
  const State& s = *state_;
  const int x = static_cast<int>(std::floor(columns.TimeX(*s.marked)));
  // Marks that have scrolled out of the plot draw neither cursor nor values box.
  if (x < layout.plot.left() || x > layout.plot.right()) return;
  const int top = layout.lanes.front().top();
  const int bottom = layout.lanes.back().bottom();
  // A 2 px wide cursor from the first lane's top to the last lane's bottom.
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
  // Sized to the widest readout line and one text line per part, with a third of a line of padding
  // around them.
  QRect box(0, top + pad, width + 2 * pad,
            static_cast<int>(lines.size()) * metrics.height() + 2 * pad);
  // Example: cursor at x 500, box 150 px wide, plot right edge 600. 500 + 8 + 150 does not fit, so
  // the box ends 8 px left of the cursor, but never starts left of the plot.
  if (x + 8 + box.width() <= layout.plot.right()) {
    box.moveLeft(x + 8);
  } else {
    box.moveRight(std::max(layout.plot.left() + box.width(), x - 8));
  }
  painter.setPen(CURSOR_COLOR);
  // Mostly opaque white, so lines under the box stay faintly visible.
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
  QString text = QStringLiteral("From %1 to %2.")
                     .arg(Text(ClockText(s.span.from, true)), Text(ClockText(s.span.to, true)));
  if (s.trace.filled.empty()) {
    text += QStringLiteral(" No samples in this span.");
  } else {
    for (int index = 0; index < TREND_LANE_COUNT; ++index) {
      const journal::SampleSeries series = DescriptionOf(static_cast<TrendLane>(index)).series;
      text += QLatin1Char(' ') + Text(SeriesName(series)) + QLatin1Char(' ');
      // An empty extent reads "no reading", so every lane is named even when its series has no
      // values.
      text += s.extents[index] ? Text(ValueText(series, *s.extents[index], " to "))
                               : QStringLiteral("no reading");
      text += QLatin1Char('.');
    }
    text += QStringLiteral(" %1 row changes.").arg(s.rowChanges.size());
  }
  // MarkedValuesText gives the same readout that PaintMark draws in parts.
  if (s.marked) text += QStringLiteral(" Marked: ") + MarkedValuesText();
  setAccessibleDescription(text);
}

void TrendChart::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The trace has a bucket per column of the old width; ask for the span again at the new one.
  const journal::SampleTrace& trace = state_->trace;
  // Only a trace that has buckets and a real span, and whose bucket count no longer matches the
  // columns. Clearing lastRequested makes RequestPaced emit even though the span has not moved,
  // and the pacing holds a drag-resize to about one read per interval.
  if (trace.buckets > 0 && trace.from < trace.to && PlotColumns() != trace.buckets) {
    state_->lastRequested = {};
    RequestPaced();
  }
}

void TrendChart::mousePressEvent(QMouseEvent* event) {
  // Other buttons, and presses from a touch screen, go to QWidget; the touch itself arrives
  // through event().
  if (!LeftMouse(event, event->button())) return QWidget::mousePressEvent(event);
  BeginPress(event->position());
  event->accept();
}

void TrendChart::mouseMoveEvent(QMouseEvent* event) {
  if (!LeftMouse(event, event->buttons())) return QWidget::mouseMoveEvent(event);
  MovePress(event->position());
  event->accept();
}

void TrendChart::mouseReleaseEvent(QMouseEvent* event) {
  if (!LeftMouse(event, event->button())) return QWidget::mouseReleaseEvent(event);
  EndPress(event->position());
  event->accept();
}

void TrendChart::wheelEvent(QWheelEvent* event) {
  const int notches = event->angleDelta().y();
  // A purely horizontal wheel turn has no y delta and passes on unhandled.
  if (notches == 0) return QWidget::wheelEvent(event);
  // Example: a notch of 120 gives 1.25, and −120 gives 0.8. Smooth-scrolling wheels that report
  // small deltas give fractional powers.
  const double factor = std::pow(WHEEL_ZOOM, static_cast<double>(notches) / WHEEL_NOTCH);
  // The zoom is centred on the time under the pointer.
  ShowSpan(Zoom(state_->span, factor, TimeAt(event->position().x()), state_->limits));
  RequestPaced();
  event->accept();
}

void TrendChart::keyPressEvent(QKeyEvent* event) {
  const TrendSpan& span = state_->span;
  switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Right: {
      // A tenth of the shown span, cut to whole milliseconds; Left pans by its negative.
      const auto tenth = std::chrono::duration_cast<milliseconds>(span.Length() / KEY_PAN_SHARE);
      ShowSpan(Pan(span, event->key() == Qt::Key_Left ? -tenth : tenth, state_->limits));
      break;
    }
    case Qt::Key_Plus:
    // Equal is taken together with Plus, since on many layouts it is the same key pressed without
    // Shift.
    case Qt::Key_Equal:
    case Qt::Key_Minus: {
      const double factor = event->key() == Qt::Key_Minus ? 1.0 / KEY_ZOOM : KEY_ZOOM;
      ShowSpan(Zoom(span, factor, span.from + span.Length() / 2, state_->limits));
      break;
    }
    default:
      // Other keys go to QWidget and send no request.
      return QWidget::keyPressEvent(event);
  }
  // Paced, because holding a key repeats it and each repeat moves the span.
  RequestPaced();
  event->accept();
}

bool TrendChart::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
      Touched(static_cast<QTouchEvent*>(event));
      // Returning true accepts TouchBegin; a widget that does not accept it gets no further events
      // of that touch.
      return true;
    case QEvent::TouchCancel:
      // A cancel ends the gesture without marking; a pan or pinch still asks for where it ended.
      if (state_->gesture != State::Gesture::None) {
        const bool moved = state_->gesture != State::Gesture::Pressed;
        state_->gesture = State::Gesture::None;
        if (moved) RequestNow();
      }
      return true;
    default:
      return QWidget::event(event);
  }
}

void TrendChart::Touched(QTouchEvent* event) {
  State& s = *state_;
  std::vector<QPointF> down;
  for (const QEventPoint& point : event->points()) {
    // Only points still down count; a lifted finger's point is in the event with state Released.
    if (point.state() != QEventPoint::Released) down.push_back(point.position());
  }
  event->accept();
  // The last point's position serves for a tap's mark; an event without points falls back to where
  // the press began.
  if (event->type() == QEvent::TouchEnd || down.empty()) {
    const QPointF last =
        event->points().isEmpty() ? s.pressedAt : event->points().front().position();
    EndPress(last);
    return;
  }
  // With three or more fingers only the first two are used.
  if (down.size() >= 2) {
    const QPointF middle = (down[0] + down[1]) / 2.0;
    const double distance = std::max(QLineF(down[0], down[1]).length(), 1.0);
    // The first two-finger event only records where the pinch starts, so the span does not jump on
    // the second finger's touch.
    if (s.gesture != State::Gesture::Pinching) {
      s.gesture = State::Gesture::Pinching;
      s.startSpan = s.span;
      s.startDistance = distance;
      s.pinchAnchor = TimeAt(middle.x());
      return;
    }
    // The time that was under the fingers' middle stays under it as they spread and move.
    const TrendSpan zoomed = Zoom(s.startSpan, distance / s.startDistance, s.pinchAnchor, s.limits);
    const QRect plot = Layout().plot;
    const double share = (middle.x() - plot.left()) / std::max(plot.width(), 1);
    // Example: the anchor is 10:05, and after Zoom the span is 5 minutes long with the fingers'
    // middle at share 0.25. Then wantedFrom is 10:05 minus 75 s, 10:03:45, and Pan moves the
    // zoomed span to start there within the limits.
    const auto wantedFrom =
        s.pinchAnchor - std::chrono::round<milliseconds>(
                            std::chrono::duration<double, std::milli>(share * Ms(zoomed.Length())));
    ShowSpan(
        Pan(zoomed, std::chrono::duration_cast<milliseconds>(wantedFrom - zoomed.from), s.limits));
    RequestPaced();
    return;
  }
  if (s.gesture == State::Gesture::Pinching) {
    // One finger lifted: the other pans on from where it is, without a jump.
    s.gesture = State::Gesture::Panning;
    s.pressedAt = down[0];
    s.startSpan = s.span;
    return;
  }
  // A new touch, or a finger after a cancel or a finished gesture, starts a new press.
  if (event->type() == QEvent::TouchBegin || s.gesture == State::Gesture::None) {
    BeginPress(down[0]);
    return;
  }
  MovePress(down[0]);
}

}  // namespace windrel::trends
