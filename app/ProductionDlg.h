// "Production": the journal's coils and events, newest first, filtered by day, recipe, outcome
// and event kind; a tapped coil shows its details; "Export" writes the list shown as CSV into a
// folder the operator picks. The lists are read by a query thread, and the export is written
// by a thread of its own, each with a reader of its own: the window's thread never waits for
// the journal or the stick (the station may be winding). The dialog never writes the journal. A
// journal that is not there yet is an empty view, not an error.
#pragma once

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BackgroundExport.h"
#include "ExportFolders.h"
#include "JournalQueryThread.h"
#include "JournalReader.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace windrel {

namespace journal {
class CoilListModel;
class EventListModel;
}  // namespace journal

class OperatorQuestions;

inline constexpr const char* PRODUCTION_CAPTION = "Production";
inline constexpr const char* NO_COILS_YET = "No coils journaled yet";
inline constexpr const char* ALL_DAYS = "All days";
inline constexpr const char* ALL_RECIPES = "All recipes";
inline constexpr const char* ALL_OUTCOMES = "All outcomes";
inline constexpr const char* ALL_KINDS = "All kinds";

class ProductionDlg : public QDialog {
  Q_OBJECT

 public:
  // The file need not exist. `questions` picks the export's folder and tells how it went.
  ProductionDlg(const std::string& journalPath, OperatorQuestions& questions,
                QWidget* parent = nullptr);
  ~ProductionDlg() override;

  // The day whose coils and events are listed; none: all days.
  std::optional<QDate> Day() const { return day_; }
  void ShowDay(std::optional<QDate> day);

  // The recipe grid's headings of the Position and spindle speed columns, for the Trends view
  // a coil's details open.
  void SetRowHeadings(const QString& position, const QString& speed);

  // The clock "Today" and the export's file name read; tests set one of their own.
  void SetClock(std::function<journal::Time()> now) { now_ = std::move(now); }
  // Where the export's folder chooser starts, and what remembers the folder exported to; the
  // window's, shared with its other views. Without it the dialog keeps its own.
  void SetExportFolders(ExportFolders& folders) { folders_ = &folders; }
  // For tests: called on the export's thread after each page written, so that a test can hold
  // an export under way.
  void SetExportPageHook(BackgroundExport::PageWritten hook) { exportPageHook_ = std::move(hook); }

  // A read of the lists or an export is under way: what is shown may still change.
  bool Busy() const;

  // Closing the view stops an export under way; it leaves no file.
  void done(int result) override;

  journal::CoilListModel& CoilModel() { return *coilModel_; }
  journal::EventListModel& EventModel() { return *eventModel_; }

 protected:
  // The query thread's answers and the export's end, posted to the dialog's thread.
  void customEvent(QEvent* event) override;

 private:
  QWidget* BuildDayRow();
  QWidget* BuildCoilsPage();
  QWidget* BuildEventsPage();
  QTableView* MakeList(const char* name);
  // Measures that depend on the touch font, once it is set.
  void SizeToFont();
  void ApplyFilters();
  void ShowCounts();
  void ShowReadFailure(const QString& reason);
  void ShowNote(const QString& text, bool trouble);
  void ShowRecipeNames(const std::vector<std::string>& names, const Status& read);
  void OnCoilTapped(int row);
  void OnExport();
  void ShowExportProgress();
  void OnExported(const Status& exported, const ExportResult& result);
  QDate Today() const;

  void OpenTrends(std::int64_t coil, QWidget* over);

  const std::string journalPath_;
  QString positionHeading_;
  QString speedHeading_;
  // The window's thread's own, for a tapped coil's details.
  journal::JournalReader reader_;
  bool journalOpen_ = false;
  OperatorQuestions& questions_;
  std::function<journal::Time()> now_ = [] { return journal::Clock::now(); };
  std::optional<QDate> day_;
  ExportFolders ownFolders_;
  ExportFolders* folders_ = &ownFolders_;
  BackgroundExport::PageWritten exportPageHook_;
  bool namesOut_ = false;     // the recipe names are being read
  bool countsShown_ = false;  // the coils' first count came
  // The export under way: what it writes, into which folder.
  bool exporting_ = false;
  std::string exportWhat_;
  std::string exportFolder_;
  std::int64_t exportTotal_ = -1;  // the records to write; -1: not known

  std::unique_ptr<journal::CoilListModel> coilModel_;
  std::unique_ptr<journal::EventListModel> eventModel_;

  QLabel* dayShown_ = nullptr;
  QPushButton* nextDay_ = nullptr;
  QTabWidget* tabs_ = nullptr;
  QComboBox* recipe_ = nullptr;
  QComboBox* outcome_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLabel* coilCount_ = nullptr;
  QLabel* eventCount_ = nullptr;
  QTableView* coils_ = nullptr;
  QTableView* events_ = nullptr;
  QLabel* note_ = nullptr;
  QPushButton* export_ = nullptr;
  QLabel* exportState_ = nullptr;
  QTimer* exportProgress_ = nullptr;

  // Last: their threads hand their answers to this dialog while it is still whole, and end
  // before anything above goes.
  std::unique_ptr<BackgroundExport> exporter_;
  std::unique_ptr<journal::JournalQueryThread> queries_;
};

}  // namespace windrel
