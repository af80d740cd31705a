// "Trends": spindle speed, traverse position and layer over time, full window over the
// operator window (the station goes on winding). Live shows the last 1, 5, 30 or 240 minutes
// and follows the machine once a second until the operator pans or zooms ("Now" follows
// again), beside the rows of the coil running; Coil shows a coil's whole trace from RUN COIL to
// its end beside the rows of the recipe it was wound from. The traces are read by a loader on a
// thread of its own; the window's thread never waits for the journal. A journal that is not there
// yet is a note, not an error.
#pragma once

#include <QDialog>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "ExportFolders.h"
#include "JournalEntry.h"
#include "TrendLoader.h"
#include "TrendSpan.h"

class QButtonGroup;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QTimer;

namespace windrel {

namespace trends {
class TrendChart;
}  // namespace trends

class OperatorQuestions;
class TrendRowsModel;

inline constexpr const char* TRENDS_CAPTION = "Trends";

enum class TrendMode { Live, Coil };

class TrendsDlg : public QDialog {
  Q_OBJECT

 public:
  // The journal need not exist. `questions` picks the export's folder and tells how it went.
  TrendsDlg(const std::string& journalPath, OperatorQuestions& questions,
            QWidget* parent = nullptr);
  ~TrendsDlg() override;

  // The clock the live view follows and the export's names read, and how often the live view
  // reads again; tests set their own before the view is shown.
  void SetClock(std::function<journal::Time()> now) { now_ = std::move(now); }
  void SetRefreshInterval(std::chrono::milliseconds every);
  // The recipe grid's headings of the Position and spindle speed columns.
  void SetRowHeadings(const QString& position, const QString& speed);
  // Where the export's folder chooser starts, and what remembers the folder exported to; the
  // window's, shared with its other views. Without it the dialog keeps its own.
  void SetExportFolders(ExportFolders& folders) { folders_ = &folders; }

  // Live, following the machine over the span chosen.
  void ShowLive();
  // Coil `number`'s whole trace; 0: the last coil.
  void ShowCoil(std::int64_t number);

  TrendMode Mode() const { return mode_; }
  bool Following() const { return following_; }
  std::chrono::minutes LiveLength() const { return liveLength_; }
  // The coil shown; none before its trace came or in Live.
  std::optional<std::int64_t> ShownCoil() const;
  trends::TrendChart& Chart() { return *chart_; }
  TrendRowsModel& Rows() { return *rows_; }
  // How many answers have been shown: tests wait for the next.
  std::uint64_t AnswersShown() const { return answersShown_; }

 protected:
  void showEvent(QShowEvent* event) override;
  // The loader's answers, posted to the dialog's thread.
  void customEvent(QEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QWidget* BuildModeRow();
  QWidget* BuildLiveButtons();
  QWidget* BuildCoilButtons();
  QWidget* BuildRowsTable();
  QWidget* BuildButtonRow();
  void SetMode(TrendMode mode);
  void ChooseLength(std::chrono::minutes length);

  // Asking the loader and taking its answers (TrendsDlgLoad.cpp). PostAnswer runs on the
  // loader's thread; everything else on the dialog's.
  void PostAnswer(trends::TrendAnswer answer);
  void Request(trends::TrendRequest request);
  void RequestLive();
  void RequestSpan(const trends::TrendSpan& span);
  void RequestCoil(std::int64_t number);
  void OnRefresh();
  void OnSpanRequested(const trends::TrendSpan& span);
  // The span shown read again, as it was asked for (the chart's width changed).
  void ReadAgain();
  void OnAnswer(trends::TrendAnswer answer);
  void ShowLiveAnswer(trends::TrendAnswer& answer);
  void ShowCoilAnswer(trends::TrendAnswer& answer);
  // The rows of the answer's coil beside the chart, read again only for another coil.
  void ShowRecipeRows(const trends::TrendAnswer& answer);
  void ShowRowsTitle();
  void OnTimeMarked(journal::Time time);
  void ShowMarkedValues();
  void ShowNote(const QString& text, bool trouble);
  void ShowLiveLine();
  trends::TrendSpan LiveLimits(journal::Time now) const;

  // The export (TrendsDlgExport.cpp).
  void OnExportCsv();
  void OnExportPng();
  void Export(const std::string& extension, const std::string& what,
              const std::function<Status(std::vector<std::byte>&)>& make);

  OperatorQuestions& questions_;
  std::function<journal::Time()> now_ = [] { return journal::Clock::now(); };
  ExportFolders ownFolders_;
  ExportFolders* folders_ = &ownFolders_;
  TrendMode mode_ = TrendMode::Live;
  std::chrono::minutes liveLength_{5};
  bool following_ = true;
  bool started_ = false;

  // The request last made; an answer to any other is old and dropped.
  std::uint64_t lastRequest_ = 0;
  std::uint64_t answered_ = 0;
  bool lastRequestZoomed_ = false;
  trends::TrendSpan requestedSpan_;
  std::uint64_t answersShown_ = 0;
  // What the trace last asked for may move within (live: the look-back to its "now").
  trends::TrendSpan requestedLimits_;
  // The coil asked for (0: the last) and, once its trace came, the one shown with its range.
  std::int64_t askedCoil_ = 0;
  std::optional<journal::CoilRecord> coil_;
  bool chartShowsCoil_ = false;  // the chart's trace is coil_'s, not a live span
  // Live: the coil running now, if one is. The rows beside the chart are those of rowsCoil_'s
  // recipe (0: none).
  std::optional<journal::CoilRecord> runningCoil_;
  std::int64_t rowsCoil_ = 0;
  trends::TrendSpan coilLimits_;
  std::int64_t earlierCoil_ = 0;
  std::int64_t laterCoil_ = 0;

  trends::TrendChart* chart_ = nullptr;
  TrendRowsModel* rows_ = nullptr;
  QTableView* rowsTable_ = nullptr;
  QWidget* rowsPane_ = nullptr;
  QLabel* rowsTitle_ = nullptr;
  QPushButton* live_ = nullptr;
  QPushButton* coilMode_ = nullptr;
  QStackedWidget* modeButtons_ = nullptr;
  QButtonGroup* lengths_ = nullptr;
  QPushButton* followNow_ = nullptr;
  QPushButton* earlier_ = nullptr;
  QPushButton* later_ = nullptr;
  QPushButton* last_ = nullptr;
  QPushButton* whole_ = nullptr;
  QLabel* shown_ = nullptr;
  QLabel* marked_ = nullptr;
  QLabel* note_ = nullptr;
  QTimer* refresh_ = nullptr;

  // Last: its thread must end before anything above goes, and it hands answers to this dialog
  // while the dialog is still whole.
  std::unique_ptr<trends::TrendLoader> loader_;
};

}  // namespace windrel
