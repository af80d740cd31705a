// The "Plant Link" dialog, opened from System Admin beside "Advanced": the broker the station
// reports to, its login, the station's id, the live values' pace and whether recipes come in from
// the plant. "Save" stores them at once and tells the station, which restarts its link with them.
#pragma once

#include <QDialog>
#include <array>
#include <functional>

#include "JournalSink.h"
#include "PlantLinkFields.h"

class QCheckBox;
class QLineEdit;

namespace windrel {

class OperatorQuestions;
class SystemSetup;

class CPlantLinkDlg : public QDialog {
  Q_OBJECT

 public:
  // The password lives in its file beside `setup`'s store; a save is journaled in `journal` and
  // then `onSaved` runs, when given.
  CPlantLinkDlg(SystemSetup& setup, OperatorQuestions& questions, journal::JournalSink& journal,
                std::function<void()> onSaved = {}, QWidget* parent = nullptr);

  // The fields as they stand now.
  PlantLinkFields Fields() const;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The texts the dialog edits, each with its keyboard and the button that empties it.
  enum TextField { BROKER, STATION_ID, USER, CA_FILE, LIVE_INTERVAL, TEXT_FIELD_COUNT };

  void OnTextTouched(std::size_t field);
  void OnPasswordTouched();
  void OnClearPassword();
  void OnSave();
  void ShowPasswordState();
  // The information line warns while a password would go to an mqtt:// broker without TLS.
  void ShowPlainPasswordWarning();

  SystemSetup& setup_;
  OperatorQuestions& questions_;
  journal::JournalSink& journal_;
  std::function<void()> onSaved_;
  QLineEdit* information_ = nullptr;
  std::array<QLineEdit*, TEXT_FIELD_COUNT> texts_{};
  QLineEdit* password_ = nullptr;
  QCheckBox* recipesIn_ = nullptr;
  std::string typedPassword_;
  bool clearPassword_ = false;
};

}  // namespace windrel
