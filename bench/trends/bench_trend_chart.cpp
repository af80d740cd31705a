// Painting the trend chart: a 1024 x 600 chart of a coil's 8-hour trace (57,600 samples a
// series, two a second) read from a journal into one bucket per plot column, as the Trends view
// shows it. Only the paint of a frame is timed: still, with a tapped time's values shown, and in
// the middle of a drag (the trace stretched to a span it was not read for). Runs on the
// offscreen platform; the journal lives in $TMPDIR (or /tmp).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "JournalReader.h"
#include "JournalWriter.h"
#include "ScratchFolder.h"
#include "TrendChart.h"

namespace windrel::trends {
namespace {

using windrel::bench::ScratchFolder;

constexpr int SHIFT_SAMPLES = 8 * 3600 * 2;
constexpr auto POLL = std::chrono::milliseconds(500);
// The operator window's font size on the touch screen.
constexpr int STATION_POINT_SIZE = 11;

// A shift's coil: the spindle at speed with a ripple, the traverse going back and forth across
// the bobbin (a layer each way), a new row every 30 s, a failed read now and then.
void WindShift(journal::JournalWriter& writer, journal::Time start) {
  journal::CoilStarted coil;
  coil.time = start;
  coil.recipe = "Solenoid";
  coil.rows = SHIFT_SAMPLES / 60;
  writer.Post(coil);
  journal::Time time = start;
  for (int i = 0; i < SHIFT_SAMPLES; ++i, time += POLL) {
    journal::Sample sample{time};
    if (i % 997 != 0) {
      const int sweep = i % 160;  // 80 s a layer
      sample.spindleSpeed = 1200.0f + 15.0f * static_cast<float>(std::sin(i * 0.3));
      sample.spindlePosition = static_cast<float>(i) * 10.0f;
      sample.layer = static_cast<float>(1 + i / 80);
      sample.traversePosition = 0.5f + 0.14f * static_cast<float>(sweep < 80 ? sweep : 160 - sweep);
      sample.traverseSpeed = 35.0f;
      sample.currentRow = 1 + i / 60;
    }
    writer.Post(sample);
  }
  writer.Post(journal::CoilEnded{time, journal::Outcome::Completed});
  writer.Flush();
}

// The chart with the coil's trace, read once per run.
struct ShiftChart {
  ScratchFolder folder;
  std::unique_ptr<TrendChart> chart;
  QImage frame{1024, 600, QImage::Format_RGB32};

  explicit ShiftChart(benchmark::State& state) {
    journal::WriterOptions options;
    options.path = folder.File("journal.db");
    {
      journal::JournalWriter writer(options);
      // Recent enough that the writer's retention keeps it.
      WindShift(writer, journal::Clock::now() - std::chrono::hours(9));
    }
    chart = std::make_unique<TrendChart>();
    QFont font = chart->font();
    font.setPointSize(STATION_POINT_SIZE);
    chart->setFont(font);
    chart->resize(frame.size());
    journal::JournalReader reader;
    journal::SampleTrace trace;
    Status read = reader.Open(options.path);
    if (read) read = reader.CoilSamples(1, chart->PlotColumns(), trace);
    if (!read) {
      state.SkipWithError(read.Reason().c_str());
      return;
    }
    const TrendSpan whole{trace.from, trace.to};
    chart->SetTrace(std::move(trace), whole);
    state.counters["buckets"] = static_cast<double>(chart->Trace().filled.size());
  }

  void Click(QPointF at) {
    Mouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, {});
  }
  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent event(type, at, at, button, held, Qt::NoModifier);
    QApplication::sendEvent(chart.get(), &event);
  }

  void Paint(benchmark::State& state) {
    for (auto _ : state) {
      chart->render(&frame);
      benchmark::DoNotOptimize(frame.constBits());
    }
  }
};

void BM_PaintEightHours(benchmark::State& state) {
  ShiftChart shift(state);
  shift.Paint(state);
}
BENCHMARK(BM_PaintEightHours)->Unit(benchmark::kMillisecond);

void BM_PaintEightHoursMarked(benchmark::State& state) {
  ShiftChart shift(state);
  const QRect plot = shift.chart->PlotRect();
  shift.Click(QPointF(plot.left() + plot.width() / 3, plot.center().y()));
  if (shift.chart->MarkedValuesText().isEmpty()) state.SkipWithError("the click marked nothing");
  shift.Paint(state);
}
BENCHMARK(BM_PaintEightHoursMarked)->Unit(benchmark::kMillisecond);

// A frame in the middle of a drag: zoomed in on an hour, dragged by a fifth of the plot, so the
// trace is stretched eightfold and shifted before the journal answers.
void BM_PaintWhileDragged(benchmark::State& state) {
  ShiftChart shift(state);
  shift.chart->ZoomBy(8.0);
  const QRect plot = shift.chart->PlotRect();
  const QPointF from(plot.center());
  shift.Mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  shift.Mouse(QEvent::MouseMove, from + QPointF(plot.width() / 5.0, 0), Qt::NoButton,
              Qt::LeftButton);
  shift.Paint(state);
  shift.Mouse(QEvent::MouseButtonRelease, from, Qt::LeftButton, {});
}
BENCHMARK(BM_PaintWhileDragged)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace windrel::trends

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
