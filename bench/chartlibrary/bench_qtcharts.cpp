// Qt Charts painting the trend chart's frame: three lanes of 1024 x 200 (spindle speed,
// traverse position, layer) of an 8-hour shift at two samples a second, once with every sample
// (57,600 a series) and once with the least and greatest of each pixel column (2,048 a series),
// which is what the station's own painter draws. Only the paint of a frame is timed. Runs on
// the offscreen platform unless QT_QPA_PLATFORM says otherwise.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QImage>
#include <QLineSeries>
#include <QVBoxLayout>
#include <QValueAxis>
#include <QWidget>
#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int SHIFT_SAMPLES = 8 * 3600 * 2;
constexpr int COLUMNS = 1024;

// The same shift as the station's chart benchmark: the spindle at speed with a ripple, the
// traverse going back and forth a layer each way.
double SpindleSpeed(int i) {
  return 1200.0 + 15.0 * std::sin(i * 0.3);
}
double TraversePosition(int i) {
  const int sweep = i % 160;
  return 0.5 + 0.14 * (sweep < 80 ? sweep : 160 - sweep);
}
double Layer(int i) {
  return 1 + i / 80;
}

using Signal = std::function<double(int)>;

QList<QPointF> EverySample(const Signal& value) {
  QList<QPointF> points;
  points.reserve(SHIFT_SAMPLES);
  for (int i = 0; i < SHIFT_SAMPLES; ++i) points.append(QPointF(i * 0.5, value(i)));
  return points;
}

// The least then the greatest of each column, as the station's journal hands them over.
QList<QPointF> LeastAndGreatest(const Signal& value) {
  QList<QPointF> points;
  points.reserve(2 * COLUMNS);
  const int perColumn = SHIFT_SAMPLES / COLUMNS;
  for (int column = 0; column < COLUMNS; ++column) {
    double least = value(column * perColumn);
    double greatest = least;
    for (int i = column * perColumn; i < (column + 1) * perColumn; ++i) {
      least = std::min(least, value(i));
      greatest = std::max(greatest, value(i));
    }
    const double time = column * perColumn * 0.5;
    points.append(QPointF(time, least));
    points.append(QPointF(time, greatest));
  }
  return points;
}

struct Lanes {
  QWidget frame;
  QImage image{COLUMNS, 600, QImage::Format_RGB32};

  explicit Lanes(const std::function<QList<QPointF>(const Signal&)>& points) {
    auto* layout = new QVBoxLayout(&frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    const std::array<Signal, 3> signals_ = {SpindleSpeed, TraversePosition, Layer};
    for (const Signal& signal : signals_) {
      auto* series = new QLineSeries;
      series->replace(points(signal));
      auto* chart = new QChart;
      chart->legend()->hide();
      chart->addSeries(series);
      chart->createDefaultAxes();
      auto* view = new QChartView(chart);
      layout->addWidget(view);
    }
    frame.resize(image.size());
    frame.show();
    QApplication::processEvents();
  }

  void Paint(benchmark::State& state) {
    for (auto _ : state) {
      frame.render(&image);
      benchmark::DoNotOptimize(image.constBits());
    }
  }
};

void BM_QtChartsEverySample(benchmark::State& state) {
  Lanes lanes(EverySample);
  lanes.Paint(state);
}
BENCHMARK(BM_QtChartsEverySample)->Unit(benchmark::kMillisecond);

void BM_QtChartsLeastAndGreatest(benchmark::State& state) {
  Lanes lanes(LeastAndGreatest);
  lanes.Paint(state);
}
BENCHMARK(BM_QtChartsLeastAndGreatest)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
