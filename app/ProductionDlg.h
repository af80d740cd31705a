// "Production": the journal's coils and events, newest first, filtered by day, recipe, outcome
// and event kind; a tapped coil shows its details; "Export" writes the list shown as CSV into a
// folder the operator picks. The dialog reads the journal through a reader of its own and never
// writes it. A journal that is not there yet is an empty view, not an error.
#pragma once

#include <QDate>
#include <QDialog>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "JournalReader.h"

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QTableView;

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

  journal::CoilListModel& CoilModel() { return *coilModel_; }
  journal::EventListModel& EventModel() { return *eventModel_; }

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
  void OnCoilTapped(int row);
  void OnExport();
  QDate Today() const;

  void OpenTrends(std::int64_t coil, QWidget* over);

  const std::string journalPath_;
  QString positionHeading_;
  QString speedHeading_;
  journal::JournalReader reader_;
  bool journalOpen_ = false;
  OperatorQuestions& questions_;
  std::function<journal::Time()> now_ = [] { return journal::Clock::now(); };
  std::optional<QDate> day_;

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
};

}  // namespace windrel
