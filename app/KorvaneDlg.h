// The operator window, "KRM Windrel": the one window of the station. It owns the settings, the
// recipe, the serial port and the drive controller for its whole life, builds its panels, and
// keeps the handler names of the station's documentation as short methods that call the cores
// and show what they return. Questions to the operator go through OperatorQuestions, so tests
// can answer them.
#pragma once

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "AdminAccess.h"
#include "CDriveController.h"
#include "CSerialPort.h"
#include "CoilRecipe.h"
#include "ControlRegistry.h"
#include "DebugLogOwner.h"
#include "DriveControllerLink.h"
#include "DriveTick.h"
#include "ExportFolders.h"
#include "GridRows.h"
#include "GridRules.h"
#include "JournalSink.h"
#include "JournaledQuestions.h"
#include "MessageSink.h"
#include "OperatorGate.h"
#include "PlantLinkState.h"
#include "ProductionHistory.h"
#include "RecipeGridModel.h"
#include "StatusTexts.h"
#include "SystemSetup.h"
#include "UiSink.h"
#include "WindingController.h"
#include "WindingView.h"

namespace windrel {

class CoilCountPanel;
class CoilSelectionPanel;
class CoilSetupPanel;
class CyclePanel;
class JogPanel;
class LiveValuesPanel;
class LogoPicture;
class OperatorQuestions;
class RegistryStore;

inline constexpr const char* WINDOW_TITLE = "KRM Windrel";
inline constexpr const char* DEBUG_LOG_TITLE = "DORAZE";
inline constexpr const char* EXIT_PASSWORD_PROMPT =
    "A password is required to exit this program. Please enter it.";
inline constexpr const char* COIL_COUNT_ADJUSTED =
    "The 'maximum number of coils' value stored in the loaded file does not match the one "
    "currently set in the config. utility. It will now be adjusted for compatibility.";

// How a run of the window ended.
enum class RunEnd {
  Running,
  ExitConfirmed,  // the operator gave the exit password
  DebugLogQuit,   // a failed checked call asked the window to end
  Terminated,     // the process was asked to stop (SIGTERM, SIGINT)
};

class CWinderDlg : public QDialog,
                   public MessageSink,
                   public DebugLogOwner,
                   public UiSink,
                   public WindingView {
  Q_OBJECT

 public:
  static constexpr int TIMER_ID = 1;
  static constexpr int TIMER_PERIOD = 750;
  static constexpr int DRIVE_TIMER_ID = 2;
  static constexpr int DRIVE_TIMER_INTERVAL = 500;
  static constexpr int MAX_LAYERS = 32000;

  using QuestionsFactory = std::function<std::unique_ptr<OperatorQuestions>(QWidget* parent)>;

  // The store holds the settings, the passwords and the counters; the journal gets the coil
  // records and the events of the station. All must outlive the window.
  CWinderDlg(RegistryStore& store, OperatorQuestions& questions, journal::JournalSink& journal,
             QWidget* parent = nullptr);
  // A window that keeps no journal.
  CWinderDlg(RegistryStore& store, OperatorQuestions& questions, QWidget* parent = nullptr);
  // The questions are asked over this window, by an object it makes and owns.
  CWinderDlg(RegistryStore& store, const QuestionsFactory& makeQuestions,
             journal::JournalSink& journal, QWidget* parent = nullptr);
  ~CWinderDlg() override;

  // Start-up, the modal run and the destroy steps; returns how the run ended.
  RunEnd DoModal();
  // Start-up, in the documented order. Called once, before the window is shown.
  void OnInitDialog();
  // The destroy steps: timers, the program pulse's "+0", the port, the debug log. Runs once.
  void OnDestroy();
  RunEnd HowEnded() const { return runEnd_; }

  // Enables (non-zero) or disables (0) the operator controls as a group.
  void EnableControls(int enable);
  // Enables and disables controls by a state table, as the commands' tables say.
  void ApplyControlStates(std::span<const ButtonChange> changes);
  // Writes all status fields from the live values, the counters and the recipe.
  void RefreshStatus();

  // The close request (close box, Alt+F4, Escape): ends the run only with the exit password.
  void OnClose();
  // Ends the run at once, without the password and without saving anything more.
  void EndRun(RunEnd how);

  // Timer ticks: TIMER_ID blinks the traverse arrows and shows the drive link's state,
  // DRIVE_TIMER_ID is the drive tick.
  void OnTimer(int id);

  // The folder the recipes are saved in and loaded from, ending in "/".
  std::string CoilFolder() const;
  // A recipe came into the coil folder from outside (the plant): the drop-down lists it, and
  // what the operator chose stays chosen.
  void OnCoilFolderChanged();

  // The recipe in the window.
  void OnSaveCoil();
  void OnDeleteCoil();
  void OnSelectCoil();
  void OnAddRow();
  void OnDeleteRow();
  void OnEditRow();
  void OnNumberOfLayers();
  void OnHomePosition();
  void OnCoilNumberChanged();
  void OnTensionChanged();
  void OnSetDirection();
  void OnReset();

  // Commands to the drive and the drive tick, through the winding controller.
  void StartupTransfer();
  // The configured COM port opened, and (when the associations are loaded) the program pulse
  // "+0" and the port closed: the line's first and last use, on the thread that owns the line.
  void OpenPort();
  void ClosePort();
  void DriveTick();
  void OnRunCoil();
  void OnCycleStart();
  void OnCycleStop();
  void OnCycleResume();
  void OnAutoManual();
  void OnHome();
  void OnJogPressed(int controlId, int direction);
  void OnJogReleased(int controlId, int direction);
  void OnJogStepped(int controlId, int direction);

  // Administrator access through the logo, and the about box.
  void OnLogoClicked();
  void OnAbout();
  // The Production view of the journal and the Trends view of its samples, modal over the
  // window.
  void OnProduction();
  void OnTrends();
  // Operators' logins (OperatorLogin 1): "Log In" opens the PIN pad, "Log Out" ends the login.
  void OnLogIn();
  // The status line's "Operator: NAME (ROLE)" and the button's caption, as the gate says.
  void ShowOperator();
  OperatorGate& Operators() { return operatorGate_; }

  // The journal file the Production and Trends views read; it need not exist.
  void SetJournalPath(std::string path) { journalPath_ = std::move(path); }
  const std::string& JournalPath() const { return journalPath_; }
  // The clock the logo's click series is measured by; tests give a clock of their own.
  void SetLogoClock(TickSource ticks);

  // MessageSink, DebugLogOwner and UiSink: the ways from the cores to the window, callable
  // from any thread. From another thread each is queued on the window's thread and returns at
  // once; on the window's thread a message is shown before the call returns.
  void Post(Update update) override;
  void customEvent(QEvent* event) override;
  void ShowMessage(const std::string& text) override;
  void ShowMessageBox(const std::string& text, const std::string& caption) override;
  void PostQuitRequest() override;

  // WindingView: what the winding controller shows, always called on the window's thread.
  void ShowLiveField(LiveField field, const std::string& text) override;
  void MoveTraverseSlider(int position) override;
  void ShowArrows(ArrowVisibility arrows) override;
  void SelectGridRow(int row) override;
  void ApplyButtons(std::span<const ButtonChange> changes) override;
  bool ControlEnabled(std::string_view control) const override;
  void ShowCounters(const std::string& coilCount, const std::string& totalCoilCount) override;
  void ShowCoilStart(const std::string& text) override;
  void ShowMode(std::string_view caption, bool jogButtonsEnabled) override;
  void ShowJogCounter(int controlId, const std::string& text) override;
  void ShowStatus(const StatusTexts& status) override;
  void HistoryNotSaved(const std::string& reason) override;
  MessageSink& Messages() override { return *this; }
  bool AskYesNo(const std::string& text) override;

  // The drive link's state line, as it reads now.
  void ShowLinkStatus();
  // The plant link's state beside the drive link's. Called on the window's thread.
  void ShowPlantStatus(const plant::PlantLinkState& state);
  // Runs on the window's thread each time the administrator saved the plant link's settings, so
  // that the station restarts its link with them (they are in SystemAdminSetup by then).
  void OnPlantSettingsSaved(std::function<void()> onSaved) {
    plantSettingsSaved_ = std::move(onSaved);
  }

  const ControlRegistry& Controls() const { return controls_; }
  const std::vector<std::string>& CoilNames() const { return coilNames_; }
  OperatorQuestions& Questions() { return questions_; }
  RegistryStore& Store() { return store_; }

  // Members in the documented construction order.
  SystemSetup SystemAdminSetup;
  CoilRecipe krmdata;
  CSerialPort RS232;
  CDriveController DriveController;
  // The drive link the winding controller talks through; it notes how each exchange went.
  DriveControllerLink StationLink{DriveController, RS232};

  // The recipe grid's working copy and its model.
  GridRows Grid;
  RecipeGridModel GridModel;

  // Window state; the state of the winding cycle is the controller's (Winding().State()).
  int ControlsEnabled = 1;
  History Counters;

  WindingController& Winding() { return winding_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void reject() override;
  void moveEvent(QMoveEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  CWinderDlg(RegistryStore& store, OperatorQuestions* questions,
             const QuestionsFactory* makeQuestions, journal::JournalSink* journal, QWidget* parent);
  // The window as the administrator's login sees it: AdminWindow's steps on the panels. Its own
  // object, because the window's ControlsEnabled is a member the winding core shares.
  class AdminSide : public AdminWindow {
   public:
    explicit AdminSide(CWinderDlg& window) : window_(window) {}
    std::string GetColumnHeading(int column) override;
    int ShowSystemAdmin() override;
    void PutSettingsInForce(SettingsInForce parts) override;
    void Repaint() override;

   private:
    CWinderDlg& window_;
  };

  void BuildLayout();
  void Connect();
  void CentreOnScreen();
  void FitToScreen();
  // The one way the settings come into force on the window: at start-up and after the
  // administrator's "Save and Apply" or "Advanced".
  void PutSettingsInForce(SettingsInForce parts);
  void ApplyControlNames(const ControlDataRecord& names);
  void TakeNamesFromElements();
  void SetColumnHeadings(const ControlDataRecord& names);
  void FillCoilNumbers(int count);
  void ShowCoilNumbers(const QStringList& numbers);
  void SetTensionRange(std::int32_t maxTension);
  void ListCoils();
  void ShowTension(int coilIndex);
  bool CaptureAndSave(const std::string& name);
  // An event of the station's own (the journal's Station, Recipe, ... kinds).
  void JournalEvent(journal::EventKind kind, const std::string& text);
  // At start-up, with OperatorLogin 1: the button, the status text and the gate on every control
  // the role table names.
  void SetUpOperators();
  // `handler`, run only when the one logged in may do `action` (the refusal told otherwise).
  template <typename Handler>
  auto Gated(operators::Action action, Handler handler) {
    // The return type is spelled out so that a check of which arguments the lambda takes (Qt's
    // connect tries several) does not compile its body for each.
    return [this, action, handler](auto&&... args) -> void {
      if (!operatorGate_.Allow(action)) return;
      // A button's "clicked" carries its checked state, which no handler here takes.
      if constexpr (std::is_invocable_v<Handler, decltype(args)...>) {
        handler(std::forward<decltype(args)>(args)...);
      } else if constexpr (std::is_invocable_v<Handler>) {
        handler();
      }
    };
  }
  // At start-up: the counters follow the journal's completed coils (see CounterReconcile.h).
  void BringCountersInStep();
  std::string ControlName(int k) const;
  // Runs `call` on the window's thread: at once when called there, else queued, never waited for.
  template <typename Call>
  void OnUiThread(Call call);

  RegistryStore& store_;
  journal::NoJournal noJournal_;
  journal::JournalSink& journal_;
  std::unique_ptr<OperatorQuestions> ownedQuestions_;
  // Every question goes through here, so every message shown is journaled.
  JournaledQuestions questions_;
  ControlRegistry controls_;
  std::vector<std::string> coilNames_;
  // The coil whose recipe the grid and fields show (last loaded or saved); empty for none.
  std::string shownCoil_;
  std::string journalPath_;
  // The folder the coil list was last read from; none before the first listing.
  std::optional<std::string> listedCoilFolder_;
  // Where the Production and Trends views' exports went last while the station runs.
  ExportFolders exportFolders_;

  // The administrator's login; it works on the window through adminSide_.
  AdminSide adminSide_{*this};
  TickSource logoTicks_ = SteadyTicks;
  AdminAccess adminLogin_{SystemAdminSetup, questions_, adminSide_, journal_,
                          [this] { return logoTicks_(); }};

  // Who is logged in and what the role may do; it allows everything while OperatorLogin is 0.
  OperatorGate operatorGate_{
      store_, [this](const std::string& line) { JournalEvent(journal::EventKind::Login, line); },
      [this](const std::string& reason) { ShowMessage(reason); }};
  QPushButton* logIn_ = nullptr;
  QLabel* operatorStatus_ = nullptr;
  QHBoxLayout* statusLine_ = nullptr;

  LogoPicture* logo_ = nullptr;
  QPushButton* about_ = nullptr;
  LiveValuesPanel* live_ = nullptr;
  CoilCountPanel* counts_ = nullptr;
  CyclePanel* cycle_ = nullptr;
  JogPanel* jog_ = nullptr;
  CoilSelectionPanel* coilSelection_ = nullptr;
  CoilSetupPanel* coilSetup_ = nullptr;

  QLabel* linkStatus_ = nullptr;
  QLabel* plantStatus_ = nullptr;
  std::function<void()> plantSettingsSaved_;

  QTimer arrowTimer_;
  QTimer driveTimer_;
  int rememberedTraverseMotion_ = -1;
  bool tensionChangeSeen_ = false;
  bool initialised_ = false;
  bool destroyed_ = false;
  bool recentring_ = false;
  RunEnd runEnd_ = RunEnd::Running;

  // Last: it uses the settings, the recipe, the grid, the link and the counters above, and
  // its workers must be gone before any of them.
  WindingController winding_;
};

}  // namespace windrel
