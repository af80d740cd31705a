// SIGTERM and SIGINT as a Qt signal on the user-interface thread, so that a stopped station
// still runs its shutdown steps (the program pulse's "+0", closing the port and the log).
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

namespace windrel {

class StopSignals : public QObject {
  Q_OBJECT

 public:
  explicit StopSignals(QObject* parent = nullptr);
  ~StopSignals() override;

 signals:
  void StopRequested(int signal);

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace windrel
