// One coil of the journal in full: every field of its record, the steps of its cycle and the
// events met while it ran.
#pragma once

#include <QDialog>
#include <cstdint>
#include <functional>
#include <memory>

#include "JournalReader.h"

class QPushButton;

namespace windrel {

namespace journal {
class EventListModel;
}  // namespace journal

class CoilDetailsDlg : public QDialog {
  Q_OBJECT

 public:
  // `reader` must outlive the dialog.
  CoilDetailsDlg(const journal::JournalReader& reader, const journal::CoilRecord& coil,
                 QWidget* parent = nullptr);
  ~CoilDetailsDlg() override;

  journal::EventListModel& EventModel() { return *events_; }

  // Shows a "Trends" button that calls `open` with the coil's number.
  void SetTrendsOpener(std::function<void(std::int64_t coil)> open);

 private:
  std::unique_ptr<journal::EventListModel> events_;
  std::int64_t number_ = 0;
  QPushButton* trends_ = nullptr;
  std::function<void(std::int64_t coil)> openTrends_;
};

}  // namespace windrel
