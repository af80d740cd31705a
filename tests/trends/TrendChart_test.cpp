// The trend chart on the offscreen platform: what it draws into its columns (a spike, a gap, a
// row change), how mouse, wheel and touch move its span and what it asks for, and the values of
// a tapped column.
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QWheelEvent>
#include <QtTest>
#include <memory>
#include <vector>

#include "TraceBuilder.h"
#include "TrendAxisTicks.h"
#include "TrendChart.h"
#include "TrendPalette.h"
#include "TrendTimes.h"

using windrel::journal::SampleTrace;
using windrel::journal::Time;
using windrel::trends::Pan;
using windrel::trends::TrendChart;
using windrel::trends::TrendLane;
using windrel::trends::TrendSpan;
using windrel::trends::Zoom;
using windrel::trends::test::At;
using windrel::trends::test::SampleSeries;
using windrel::trends::test::TraceBuilder;
using namespace std::chrono_literals;

namespace {

// A chart on the screen with a trace of one bucket a second from 14:00, one per plot column,
// inside limits from 13:00 to 16:00, and every span it asks for.
struct ShownChart {
  ShownChart() {
    chart.resize(800, 520);
    chart.show();
    QObject::connect(&chart, &TrendChart::SpanRequested,
                     [this](const TrendSpan& span) { requests.push_back(span); });
    QObject::connect(&chart, &TrendChart::TimeMarked, [this](Time time) { marks.push_back(time); });
  }

  int Columns() const { return chart.PlotColumns(); }
  TraceBuilder Builder() const { return TraceBuilder(At(14), Columns(), 1s); }
  // Every column filled: 1000 rpm, 5 in, layer 3, row 1, except where `change` says.
  template <typename Change>
  SampleTrace Trace(Change change) const {
    TraceBuilder builder = Builder();
    for (int column = 0; column < Columns(); ++column) change(builder, column);
    return builder.Build();
  }
  SampleTrace FlatTrace() const {
    return Trace(
        [](TraceBuilder& builder, int column) { builder.Bucket(column, 1000.0, 5.0, 3.0, 1.0); });
  }
  void Show(const SampleTrace& trace) { chart.SetTrace(trace, LIMITS); }
  TrendSpan Shown() const { return {At(14), At(14) + 1s * Columns()}; }

  QImage Render() {
    QImage image(chart.size(), QImage::Format_RGB32);
    chart.render(&image);
    return image;
  }
  // The x of plot column `column`, and a y in the middle of `lane`.
  int X(int column) const { return chart.PlotRect().left() + column; }
  int MiddleOf(TrendLane lane) const { return chart.LaneRect(lane).center().y(); }

  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, chart.mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(&chart, &event);
  }
  void Press(QPointF at) { Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton); }
  void MoveHeld(QPointF at) { Mouse(QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton); }
  void Release(QPointF at) { Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, {}); }

  static inline const TrendSpan LIMITS{At(13), At(16)};
  TrendChart chart;
  std::vector<TrendSpan> requests;
  std::vector<Time> marks;
};

// The topmost row of `lane` in column `x` drawn in `color`; -1 when none is.
int TopOf(const QImage& image, int x, const QRect& lane, const QColor& color) {
  for (int y = lane.top(); y <= lane.bottom(); ++y) {
    if (image.pixelColor(x, y) == color) return y;
  }
  return -1;
}

bool Holds(const QImage& image, int x, const QRect& lane, const QColor& color) {
  return TopOf(image, x, lane, color) >= 0;
}

}  // namespace

class TrendChartTest : public QObject {
  Q_OBJECT

 private slots:
  void aSpikeOfOneBucketStandsInItsColumn() {
    ShownChart shown;
    const int spike = shown.Columns() / 2;
    shown.Show(shown.Trace([&](TraceBuilder& builder, int column) {
      builder.Bucket(column, column == spike ? 1500.0 : 1000.0, 5.0, 3.0, 1.0);
    }));
    const QImage image = shown.Render();
    const QRect lane = shown.chart.LaneRect(TrendLane::SpindleSpeed);
    const QColor color = windrel::trends::SPINDLE_SPEED_COLOR;
    const int flat = TopOf(image, shown.X(spike - 5), lane, color);
    QVERIFY(flat > lane.top());
    // The spike reaches far above the flat line, in its own column only; its neighbours
    // reach half-way to join it, and the columns beyond them stay on the line.
    QVERIFY(TopOf(image, shown.X(spike), lane, color) < flat - lane.height() / 4);
    for (int side : {-1, 1}) {
      const int neighbour = TopOf(image, shown.X(spike + side), lane, color);
      QVERIFY(neighbour < flat);
      QVERIFY(neighbour > TopOf(image, shown.X(spike), lane, color));
      QCOMPARE(TopOf(image, shown.X(spike + 2 * side), lane, color), flat);
    }
  }

  void aGapDrawsNothingInItsColumn() {
    ShownChart shown;
    const int noSpeed = shown.Columns() / 2;   // read, but the spindle speed failed
    const int noSample = shown.Columns() / 3;  // no sample at all
    shown.Show(shown.Trace([&](TraceBuilder& builder, int column) {
      if (column == noSample) return;
      builder.Bucket(column, 1000.0 + column % 7, 5.0, 3.0, 1.0);
      if (column == noSpeed) builder.With(SampleSeries::SpindleSpeed, std::nullopt);
    }));
    const QImage image = shown.Render();
    const QRect speed = shown.chart.LaneRect(TrendLane::SpindleSpeed);
    const QRect traverse = shown.chart.LaneRect(TrendLane::TraversePosition);
    const QRect layer = shown.chart.LaneRect(TrendLane::Layer);
    using windrel::trends::LAYER_COLOR;
    using windrel::trends::SPINDLE_SPEED_COLOR;
    using windrel::trends::TRAVERSE_POSITION_COLOR;

    QVERIFY(!Holds(image, shown.X(noSpeed), speed, SPINDLE_SPEED_COLOR));
    QVERIFY(Holds(image, shown.X(noSpeed - 1), speed, SPINDLE_SPEED_COLOR));
    QVERIFY(Holds(image, shown.X(noSpeed + 1), speed, SPINDLE_SPEED_COLOR));
    QVERIFY(Holds(image, shown.X(noSpeed), traverse, TRAVERSE_POSITION_COLOR));

    QVERIFY(!Holds(image, shown.X(noSample), speed, SPINDLE_SPEED_COLOR));
    QVERIFY(!Holds(image, shown.X(noSample), traverse, TRAVERSE_POSITION_COLOR));
    QVERIFY(!Holds(image, shown.X(noSample), layer, LAYER_COLOR));
    QVERIFY(Holds(image, shown.X(noSample - 1), layer, LAYER_COLOR));
    QVERIFY(Holds(image, shown.X(noSample + 1), layer, LAYER_COLOR));
  }

  // A short span has more columns than polls: the samples, five columns apart, are joined into
  // a line; a stretch of seconds without samples is still a gap.
  void samplesSparserThanTheColumnsAreJoined() {
    ShownChart shown;
    TraceBuilder builder(At(14), shown.Columns(), 100ms);
    const int gapFrom = 200;  // no samples from column 200 to 239: four seconds
    for (int column = 0; column < shown.Columns(); column += 5) {
      if (column < gapFrom || column >= gapFrom + 40) builder.Bucket(column, 1000.0, 5.0, 3.0, 1.0);
    }
    shown.Show(builder.Build());
    const QImage image = shown.Render();
    const QRect lane = shown.chart.LaneRect(TrendLane::TraversePosition);
    const QColor color = windrel::trends::TRAVERSE_POSITION_COLOR;
    for (int column = 100; column < 105; ++column)
      QVERIFY(Holds(image, shown.X(column), lane, color));
    for (int column = gapFrom - 4; column < gapFrom + 40; ++column) {
      QVERIFY2(!Holds(image, shown.X(column), lane, color), qPrintable(QString::number(column)));
    }
    // A tap between two polls reads the nearer one.
    const QPointF between(shown.X(102), lane.center().y());
    shown.Press(between);
    shown.Release(between);
    QVERIFY(shown.chart.MarkedValuesText().contains(QStringLiteral("Traverse position 5.000 in")));
  }

  void aRowChangeIsMarkedAcrossTheLanesWithItsRow() {
    ShownChart shown;
    const int change = shown.Columns() / 2;
    const QRect layer = shown.chart.LaneRect(TrendLane::Layer);
    const QColor marker = windrel::trends::ROW_CHANGE_COLOR;

    shown.Show(shown.FlatTrace());
    const QImage unchanged = shown.Render();
    for (int column = 0; column < shown.Columns(); ++column) {
      QVERIFY(!Holds(unchanged, shown.X(column), layer, marker));
    }

    shown.Show(shown.Trace([&](TraceBuilder& builder, int column) {
      builder.Bucket(column, 1000.0, 5.0, 3.0, column < change ? 1.0 : 2.0);
    }));
    const QImage changed = shown.Render();
    for (TrendLane lane :
         {TrendLane::SpindleSpeed, TrendLane::TraversePosition, TrendLane::Layer}) {
      QVERIFY(Holds(changed, shown.X(change), shown.chart.LaneRect(lane), marker));
      QVERIFY(!Holds(changed, shown.X(change + 10), shown.chart.LaneRect(lane), marker));
    }
    // The row's number over the line: dark text in the strip above the lanes, where the
    // unchanged trace has none.
    const QRect strip(
        shown.X(change) - 12, shown.chart.PlotRect().top(), 25,
        shown.chart.LaneRect(TrendLane::SpindleSpeed).top() - shown.chart.PlotRect().top() - 1);
    const auto hasText = [&](const QImage& image) {
      for (int y = strip.top(); y <= strip.bottom(); ++y) {
        for (int x = strip.left(); x <= strip.right(); ++x) {
          if (qGray(image.pixel(x, y)) < 100) return true;
        }
      }
      return false;
    };
    QVERIFY(hasText(changed));
    QVERIFY(!hasText(unchanged));
  }

  void theWheelZoomsAroundThePointer() {
    ShownChart shown;
    shown.Show(shown.FlatTrace());
    const QPointF pointer(shown.X(100), shown.MiddleOf(TrendLane::TraversePosition));
    QWheelEvent wheel(pointer, shown.chart.mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&shown.chart, &wheel);

    QVERIFY(!shown.requests.empty());
    const TrendSpan asked = shown.requests.back();
    QCOMPARE(asked, Zoom(shown.Shown(), 1.25, At(14) + 100s, ShownChart::LIMITS));
    // What that means: a fifth shorter, and the time under the pointer still 100 columns in.
    QCOMPARE(asked.Length(), std::chrono::milliseconds(shown.Columns() * 800));
    QCOMPARE(At(14) + 100s - asked.from, std::chrono::milliseconds(80s));
    QCOMPARE(shown.chart.Span(), asked);
  }

  // Two notches in quick succession: the first asks at once, the second once the pace allows;
  // the answer to the first, arriving in between, does not undo the second.
  void aQuickSecondNotchIsAskedForAfterThePause() {
    ShownChart shown;
    shown.Show(shown.FlatTrace());
    const QPointF pointer(shown.X(100), shown.MiddleOf(TrendLane::Layer));
    const auto notch = [&] {
      QWheelEvent wheel(pointer, shown.chart.mapToGlobal(pointer), QPoint(), QPoint(0, 120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&shown.chart, &wheel);
    };
    notch();
    const TrendSpan first = shown.chart.Span();
    notch();
    const TrendSpan second = shown.chart.Span();
    QVERIFY(second.Length() < first.Length());
    QCOMPARE(shown.requests, std::vector<TrendSpan>{first});

    TraceBuilder answer(first.from, shown.Columns(), first.Length() / shown.Columns());
    answer.Bucket(0, 1000.0, 5.0, 3.0, 1.0);
    shown.Show(answer.Build());
    QCOMPARE(shown.chart.Span(), second);
    QTRY_COMPARE(shown.requests.size(), std::size_t{2});
    QCOMPARE(shown.requests.back(), second);
  }

  void aDragPansAndShowsTheTraceMovedAtOnce() {
    ShownChart shown;
    const int spike = shown.Columns() / 2;
    shown.Show(shown.Trace([&](TraceBuilder& builder, int column) {
      builder.Bucket(column, column == spike ? 1500.0 : 1000.0, 5.0, 3.0, 1.0);
    }));
    const int y = shown.MiddleOf(TrendLane::SpindleSpeed);
    const int start = shown.X(200);
    shown.Press(QPointF(start, y));
    const int moves = 50;
    for (int step = 1; step <= moves; ++step) shown.MoveHeld(QPointF(start + step, y));
    // Dragged 50 columns to the right: 50 seconds earlier, before the journal answered.
    const TrendSpan dragged{At(14) - 50s, At(14) - 50s + 1s * shown.Columns()};
    QCOMPARE(shown.chart.Span(), dragged);
    const QImage image = shown.Render();
    const QRect lane = shown.chart.LaneRect(TrendLane::SpindleSpeed);
    const QColor color = windrel::trends::SPINDLE_SPEED_COLOR;
    QVERIFY(TopOf(image, shown.X(spike + 50), lane, color) <
            TopOf(image, shown.X(spike), lane, color) - lane.height() / 4);

    shown.Release(QPointF(start + moves, y));
    QVERIFY(!shown.requests.empty());
    QCOMPARE(shown.requests.back(), dragged);
    // Paced: not a request for every pixel.
    QVERIFY(shown.requests.size() < static_cast<std::size_t>(moves) / 2);
    // Nothing more once the drag has asked for where it ended.
    const std::size_t asked = shown.requests.size();
    QTest::qWait(250);
    QCOMPARE(shown.requests.size(), asked);
    QVERIFY(shown.marks.empty());
  }

  void aDragStopsAtTheLimits() {
    ShownChart shown;
    // Ten seconds a column: a drag of 390 columns to the right asks for 65 minutes earlier,
    // beyond the limits' start at 13:00.
    TraceBuilder builder(At(14), shown.Columns(), 10s);
    for (int column = 0; column < shown.Columns(); ++column) {
      builder.Bucket(column, 1000.0, 5.0, 3.0, 1.0);
    }
    const SampleTrace trace = builder.Build();
    QVERIFY(trace.to <= ShownChart::LIMITS.to);
    shown.Show(trace);
    const int y = shown.MiddleOf(TrendLane::Layer);
    shown.Press(QPointF(shown.X(0), y));
    for (int x = 10; x <= 390; x += 10) shown.MoveHeld(QPointF(shown.X(0) + x, y));
    shown.Release(QPointF(shown.X(0) + 390, y));
    QCOMPARE(shown.requests.back(), (TrendSpan{At(13), At(13) + 10s * shown.Columns()}));
  }

  void aTraceReadForAnEarlierSpanDoesNotPullAGestureBack() {
    ShownChart shown;
    const SampleTrace trace = shown.FlatTrace();
    shown.Show(trace);
    const int y = shown.MiddleOf(TrendLane::Layer);
    shown.Press(QPointF(shown.X(300), y));
    shown.MoveHeld(QPointF(shown.X(330), y));
    const TrendSpan dragged{At(14) - 30s, At(14) - 30s + 1s * shown.Columns()};
    QCOMPARE(shown.chart.Span(), dragged);
    shown.Show(trace);  // the journal's answer for the span before the drag
    QCOMPARE(shown.chart.Span(), dragged);
    shown.Release(QPointF(shown.X(330), y));
    QCOMPARE(shown.requests.back(), dragged);
    // Once the finger is off, a trace is shown where it was read.
    shown.Show(trace);
    QCOMPARE(shown.chart.Span(), shown.Shown());
  }

  void aClickMarksTheColumnsValues() {
    ShownChart shown;
    const int column = 137;  // 14:02:17
    shown.Show(shown.Trace([&](TraceBuilder& builder, int at) {
      builder.Bucket(at, at == column ? 1500.0 : 1000.0, 5.0, 3.0, at < column ? 1.0 : 2.0);
      if (at == column) {
        builder.With(SampleSeries::TraversePosition, windrel::journal::SampleRange{1.19, 1.25});
      }
      if (at == column + 1) builder.With(SampleSeries::SpindleSpeed, std::nullopt);
    }));
    QCOMPARE(shown.chart.accessibleName(), QStringLiteral("Trend chart"));
    QCOMPARE(shown.chart.MarkedValuesText(), QString());

    const QPointF at(shown.X(column) + 0.5, shown.MiddleOf(TrendLane::TraversePosition));
    shown.Press(at);
    shown.Release(at);
    const QString expected = QStringLiteral(
        "14:02:17  Spindle speed 1500.0 rpm  Traverse position 1.190-1.250 in  Layer 3  Row 2");
    QVERIFY(shown.chart.MarkedTime().has_value());
    QCOMPARE(*shown.chart.MarkedTime(), At(14, 2, 17) + 500ms);
    QCOMPARE(shown.chart.MarkedValuesText(), expected);
    QCOMPARE(shown.marks, std::vector<Time>{At(14, 2, 17) + 500ms});
    const QString description = shown.chart.accessibleDescription();
    QVERIFY(description.contains(expected));
    QVERIFY2(
        description.contains(
            QStringLiteral(
                "From 14:00:00 to 14:%1. Spindle speed 1000.0 to 1500.0 rpm. Traverse position "
                "1.190 to 5.000 in. Layer 3. 1 row changes.")
                .arg(QString::fromStdString(windrel::trends::ClockText(shown.Shown().to, true))
                         .mid(3))),
        qPrintable(description));
    QVERIFY(shown.requests.empty());
    // The cursor stands in the marked column.
    const QImage image = shown.Render();
    QVERIFY(Holds(image, shown.X(column), shown.chart.LaneRect(TrendLane::Layer),
                  windrel::trends::CURSOR_COLOR));

    const QPointF next(shown.X(column + 1), at.y());
    shown.Press(next);
    shown.Release(next);
    QVERIFY(shown.chart.MarkedValuesText().contains(QStringLiteral("Spindle speed no reading")));

    // Outside the plot (on the value labels) nothing is marked.
    const QPointF labels(shown.chart.PlotRect().left() - 10, at.y());
    shown.Press(labels);
    shown.Release(labels);
    QCOMPARE(shown.marks.size(), std::size_t{2});
  }

  void theViewsButtonsZoomAroundTheMiddle() {
    ShownChart shown;
    shown.Show(shown.FlatTrace());
    shown.chart.ZoomBy(2.0);
    const auto quarter = 1s * shown.Columns() / 4;
    QCOMPARE(shown.requests,
             (std::vector<TrendSpan>{{At(14) + quarter, At(14) + 1s * shown.Columns() - quarter}}));
  }

  void touchPinchZoomsAndOneFingerPansOrMarks() {
    ShownChart shown;
    shown.Show(shown.FlatTrace());
    QVERIFY(QTest::qWaitForWindowExposed(&shown.chart));
    const std::unique_ptr<QPointingDevice> device(QTest::createTouchDevice());
    QPointingDevice* finger = device.get();
    const int y = shown.MiddleOf(TrendLane::TraversePosition);
    const int middle = shown.X(200);

    // Two fingers spread from 100 to 200 pixels apart around column 200: half the span, the
    // time at column 200 (14:03:20) still under their middle.
    QTest::touchEvent(&shown.chart, finger).press(0, {middle - 50, y}).press(1, {middle + 50, y});
    QTest::touchEvent(&shown.chart, finger).move(0, {middle - 75, y}).move(1, {middle + 75, y});
    QTest::touchEvent(&shown.chart, finger).move(0, {middle - 100, y}).move(1, {middle + 100, y});
    QTest::touchEvent(&shown.chart, finger)
        .release(0, {middle - 100, y})
        .release(1, {middle + 100, y});
    const TrendSpan pinched{At(14) + 100s, At(14) + 100s + 500ms * shown.Columns()};
    QVERIFY(!shown.requests.empty());
    QCOMPARE(shown.requests.back(), pinched);
    QCOMPARE(shown.chart.Span(), pinched);
    QVERIFY(shown.marks.empty());

    // One finger dragged 40 columns left: 40 of the pinched span's half-seconds later.
    shown.Show(shown.FlatTrace());
    QTest::touchEvent(&shown.chart, finger).press(0, {middle, y});
    QTest::touchEvent(&shown.chart, finger).move(0, {middle - 20, y});
    QTest::touchEvent(&shown.chart, finger).move(0, {middle - 40, y});
    QTest::touchEvent(&shown.chart, finger).release(0, {middle - 40, y});
    QCOMPARE(shown.requests.back(), (TrendSpan{At(14) + 40s, At(14) + 40s + 1s * shown.Columns()}));
    QVERIFY(shown.marks.empty());

    // A tap marks.
    shown.Show(shown.FlatTrace());
    QTest::touchEvent(&shown.chart, finger).press(0, {shown.X(10), y});
    QTest::touchEvent(&shown.chart, finger).release(0, {shown.X(10), y});
    QCOMPARE(shown.marks, std::vector<Time>{At(14, 0, 10) + 500ms});
  }

  void aNewWidthAsksForTheSpanAgain() {
    ShownChart shown;
    shown.Show(shown.FlatTrace());
    const int columns = shown.Columns();
    const TrendSpan span = shown.Shown();
    const QSize size = shown.chart.size();
    // A window's new size arrives through the platform, as on the station's screen.
    shown.chart.resize(size + QSize(0, 40));
    QTRY_COMPARE(shown.chart.size(), size + QSize(0, 40));
    QVERIFY(shown.requests.empty());  // the same columns: the trace still fits
    shown.chart.resize(size + QSize(100, 40));
    QTRY_COMPARE(shown.chart.PlotColumns(), columns + 100);
    QCOMPARE(shown.requests, std::vector<TrendSpan>{span});
  }

  void keysPanAndZoom_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<double>("tenthsLater");  // of the span, where it starts
    QTest::addColumn<double>("zoom");
    QTest::newRow("Left") << int(Qt::Key_Left) << -1.0 << 1.0;
    QTest::newRow("Right") << int(Qt::Key_Right) << 1.0 << 1.0;
    QTest::newRow("Plus") << int(Qt::Key_Plus) << 0.0 << 1.25;
    QTest::newRow("Minus") << int(Qt::Key_Minus) << 0.0 << 0.8;
  }

  void keysPanAndZoom() {
    QFETCH(int, key);
    QFETCH(double, tenthsLater);
    QFETCH(double, zoom);
    ShownChart shown;
    // Starting an hour in, so that a pan either way or a zoom out stays inside the limits.
    TraceBuilder builder(At(15), shown.Columns(), 1s);
    for (int column = 0; column < shown.Columns(); ++column) {
      builder.Bucket(column, 1000.0, 5.0, 3.0, 1.0);
    }
    const SampleTrace trace = builder.Build();
    shown.Show(trace);
    QTest::keyClick(&shown.chart, Qt::Key(key));
    const TrendSpan start{trace.from, trace.to};
    const TrendSpan expected =
        zoom != 1.0 ? Zoom(start, zoom, start.from + start.Length() / 2, ShownChart::LIMITS)
                    : Pan(start,
                          std::chrono::milliseconds(std::llround(
                              tenthsLater * static_cast<double>(start.Length().count()) / 10)),
                          ShownChart::LIMITS);
    QCOMPARE(shown.requests, std::vector<TrendSpan>{expected});
    QCOMPARE(expected.Length(), std::chrono::milliseconds(std::llround(
                                    static_cast<double>(start.Length().count()) / zoom)));
  }

  void anEmptySpanSaysSo() {
    ShownChart shown;
    shown.Show(shown.Builder().Build());
    QVERIFY(
        shown.chart.accessibleDescription().contains(QStringLiteral("No samples in this span")));
    const QImage image = shown.Render();
    // The notice in the middle of the lanes, and no values anywhere.
    const QRect lanes = shown.chart.LaneRect(TrendLane::SpindleSpeed)
                            .united(shown.chart.LaneRect(TrendLane::Layer));
    const QRect middle(lanes.center() - QPoint(60, 10), QSize(120, 20));
    bool text = false;
    for (int x = middle.left(); x <= middle.right() && !text; ++x) {
      for (int y = middle.top(); y <= middle.bottom() && !text; ++y) {
        text = qGray(image.pixel(x, y)) < 100;
      }
    }
    QVERIFY(text);
    for (int column = 0; column < shown.Columns(); column += 3) {
      QVERIFY(!Holds(image, shown.X(column), shown.chart.LaneRect(TrendLane::Layer),
                     windrel::trends::LAYER_COLOR));
    }
  }
};

QTEST_MAIN(TrendChartTest)
#include "TrendChart_test.moc"
