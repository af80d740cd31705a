// One coil of the journal in full: every field of its record, the steps of its cycle and the
// events met while it ran.
#pragma once

#include <QDialog>
#include <memory>

#include "JournalReader.h"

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

 private:
  std::unique_ptr<journal::EventListModel> events_;
};

}  // namespace windrel
