// The operator window: construction, start-up, the control group, the close request and the
// destroy steps.
#include "KorvaneDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "CJogSpinButton.h"
#include "CoilCountPanel.h"
#include "CoilListing.h"
#include "CoilSelectionPanel.h"
#include "CoilSetupPanel.h"
#include "CyclePanel.h"
#include "DebugCheck.h"
#include "DrawnPictures.h"
#include "DriveParameters.h"
#include "DriveTick.h"
#include "JogPanel.h"
#include "JournalWriter.h"
#include "LiveValuesPanel.h"
#include "OperatorControls.h"
#include "OperatorQuestions.h"
#include "Passwords.h"
#include "RecipeGridView.h"
#include "RegistryStore.h"
#include "ThreadHandOver.h"
#include "TouchField.h"
#include "TouchMetrics.h"
#include "TouchSpin.h"
#include "TouchStyle.h"

namespace windrel {

namespace {

// The narrowest the recipe grid's columns may be; a heading that needs more gets more.
constexpr int COLUMN_WIDTHS[GRID_COLUMNS] = {93, 105, 90, 90, 105};
constexpr int HEADING_PADDING = 18;

// The key of the exit password mode: digits, letters and the symbol keys (16 has no effect).
constexpr int PASSWORD_MODE = KB_DIGITS | KB_LETTERS | KB_SYMBOLS | 16;

QString Text(const std::string& text) {
  return QString::fromStdString(text);
}

}  // namespace

CWinderDlg::CWinderDlg(RegistryStore& store, OperatorQuestions& questions,
                       journal::JournalSink& journal, QWidget* parent)
    : CWinderDlg(store, &questions, nullptr, &journal, parent) {}

CWinderDlg::CWinderDlg(RegistryStore& store, OperatorQuestions& questions, QWidget* parent)
    : CWinderDlg(store, &questions, nullptr, nullptr, parent) {}

CWinderDlg::CWinderDlg(RegistryStore& store, const QuestionsFactory& makeQuestions,
                       journal::JournalSink& journal, QWidget* parent)
    : CWinderDlg(store, nullptr, &makeQuestions, &journal, parent) {}

CWinderDlg::CWinderDlg(RegistryStore& store, OperatorQuestions* questions,
                       const QuestionsFactory* makeQuestions, journal::JournalSink* journal,
                       QWidget* parent)
    : QDialog(parent),
      SystemAdminSetup(&store, this),
      DriveController(&RS232),
      GridModel(Grid),
      store_(store),
      journal_(journal ? *journal : noJournal_),
      ownedQuestions_(makeQuestions ? (*makeQuestions)(this) : nullptr),
      questions_(questions ? *questions : *ownedQuestions_, journal_),
      exportFolders_(QDir::homePath().toStdString()),
      winding_({SystemAdminSetup, krmdata, Grid, StationLink, Counters, store, journal_}, *this,
               *this) {
  setWindowTitle(QString::fromLatin1(WINDOW_TITLE));
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  setObjectName(QStringLiteral("KRMWindrel"));
  setAccessibleName(QString::fromLatin1(WINDOW_TITLE));
  // Until the station names its journal, the one beside the window's settings store.
  journalPath_ = (std::filesystem::path(store.Path()).parent_path() / "journal.db").string();

  // The run-time state of a fresh window; the counters start at 0, 0 and today's midnight.
  krmdata.TraverseMotion = -1;
  krmdata.ClearRows();

  BuildLayout();
  touch_style::ApplyTo(*this);
  Connect();
  arrowTimer_.setInterval(TIMER_PERIOD);
  driveTimer_.setInterval(DRIVE_TIMER_INTERVAL);
  connect(&arrowTimer_, &QTimer::timeout, this, [this] { OnTimer(TIMER_ID); });
  connect(&driveTimer_, &QTimer::timeout, this, [this] { OnTimer(DRIVE_TIMER_ID); });
}

CWinderDlg::~CWinderDlg() {
  OnDestroy();
}

void CWinderDlg::BuildLayout() {
  logo_ = new LogoPicture;
  controls_.Add(controls::LOGO, logo_);
  about_ = new QPushButton(QString::fromUtf8(controls::ABOUT.data(), controls::ABOUT.size()));
  about_->setAutoDefault(false);
  about_->setMinimumHeight(touch_metrics::BUTTON_HEIGHT - 8);
  controls_.Add(controls::ABOUT, about_);
  live_ = new LiveValuesPanel(controls_);
  counts_ = new CoilCountPanel(controls_);
  cycle_ = new CyclePanel(controls_);
  jog_ = new JogPanel(controls_);
  coilSelection_ = new CoilSelectionPanel(controls_);
  coilSetup_ = new CoilSetupPanel(controls_);
  coilSetup_->Grid->Attach(Grid, GridModel);

  auto* logoColumn = new QVBoxLayout;
  logoColumn->addWidget(logo_, 0, Qt::AlignHCenter);
  logoColumn->addWidget(about_);
  logoColumn->addStretch(1);

  auto* top = new QHBoxLayout;
  top->addLayout(logoColumn);
  top->addWidget(live_, 5);
  top->addWidget(counts_, 3);

  auto* left = new QVBoxLayout;
  left->addWidget(cycle_);
  left->addWidget(jog_);
  left->addStretch(1);
  auto* right = new QVBoxLayout;
  right->addWidget(coilSelection_);
  right->addWidget(coilSetup_, 1);
  auto* bottom = new QHBoxLayout;
  bottom->addLayout(left, 0);
  bottom->addLayout(right, 1);

  // The drive link's state: one line along the bottom edge, below every control.
  linkStatus_ = new QLabel;
  linkStatus_->setObjectName(QStringLiteral("DriveLinkStatus"));
  linkStatus_->setAccessibleName(QStringLiteral("Drive link"));
  linkStatus_->setTextFormat(Qt::PlainText);
  linkStatus_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  QFont small = linkStatus_->font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  linkStatus_->setFont(small);

  // The plant link's state beside it, in the same small type; its name is what it says.
  plantStatus_ = new QLabel;
  plantStatus_->setObjectName(QStringLiteral("PlantLinkStatus"));
  plantStatus_->setTextFormat(Qt::PlainText);
  plantStatus_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  plantStatus_->setFont(small);
  ShowPlantStatus(plant::PlantLinkState::Off());
  auto* statusLine = new QHBoxLayout;
  statusLine->setSpacing(16);
  statusLine->addWidget(linkStatus_, 3);
  statusLine->addWidget(plantStatus_, 2);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(6, 4, 6, 2);
  layout->setSpacing(4);
  layout->addLayout(top);
  layout->addLayout(bottom, 1);
  layout->addLayout(statusLine);

  resize(touch_metrics::WINDOW_WIDTH, touch_metrics::WINDOW_HEIGHT);
}

void CWinderDlg::Connect() {
  connect(logo_, &LogoPicture::Clicked, this, &CWinderDlg::OnLogoClicked);
  connect(about_, &QPushButton::clicked, this, &CWinderDlg::OnAbout);
  connect(counts_->Production, &QPushButton::clicked, this, &CWinderDlg::OnProduction);
  connect(counts_->Trends, &QPushButton::clicked, this, &CWinderDlg::OnTrends);
  connect(counts_->Reset, &QPushButton::clicked, this, &CWinderDlg::OnReset);
  connect(cycle_->AutoMode, &QPushButton::clicked, this, &CWinderDlg::OnAutoManual);
  connect(cycle_->RunCoil, &QPushButton::clicked, this, &CWinderDlg::OnRunCoil);
  connect(cycle_->CycleStart, &QPushButton::clicked, this, &CWinderDlg::OnCycleStart);
  connect(cycle_->CycleStop, &QPushButton::clicked, this, &CWinderDlg::OnCycleStop);
  connect(cycle_->CycleResume, &QPushButton::clicked, this, &CWinderDlg::OnCycleResume);
  connect(cycle_->Home, &QPushButton::clicked, this, &CWinderDlg::OnHome);
  for (CJogSpinButton* jog : {jog_->TraverseJog, jog_->SpindleJog}) {
    const int id = jog->ControlId();
    connect(jog, &CJogSpinButton::Pressed, this, [this, id](int d) { OnJogPressed(id, d); });
    connect(jog, &CJogSpinButton::Released, this, [this, id](int d) { OnJogReleased(id, d); });
    connect(jog, &CJogSpinButton::Stepped, this, [this, id](int d) { OnJogStepped(id, d); });
  }
  // Only the operator's own choice loads a coil; the window's selections do not.
  connect(coilSelection_->CoilList, &QComboBox::activated, this, &CWinderDlg::OnSelectCoil);
  connect(coilSelection_->SaveCoil, &QPushButton::clicked, this, &CWinderDlg::OnSaveCoil);
  connect(coilSelection_->DeleteCoil, &QPushButton::clicked, this, &CWinderDlg::OnDeleteCoil);
  connect(coilSetup_->AddRow, &QPushButton::clicked, this, &CWinderDlg::OnAddRow);
  connect(coilSetup_->DeleteRow, &QPushButton::clicked, this, &CWinderDlg::OnDeleteRow);
  connect(coilSetup_->Grid, &RecipeGridView::RowActivated, this, &CWinderDlg::OnEditRow);
  connect(coilSetup_->NumberOfLayers, &TouchField::Tapped, this, &CWinderDlg::OnNumberOfLayers);
  connect(coilSetup_->HomePosition, &TouchField::Tapped, this, &CWinderDlg::OnHomePosition);
  connect(coilSetup_->CoilNumber, &QComboBox::activated, this, &CWinderDlg::OnCoilNumberChanged);
  connect(coilSetup_->Tension, &QLineEdit::textChanged, this, &CWinderDlg::OnTensionChanged);
  connect(coilSetup_->SetDirection, &QPushButton::clicked, this, &CWinderDlg::OnSetDirection);
}

RunEnd CWinderDlg::DoModal() {
  OnInitDialog();
  // A stop that came during start-up ends the run before it is shown.
  if (runEnd_ == RunEnd::Running) exec();
  OnDestroy();
  return runEnd_;
}

void CWinderDlg::OnInitDialog() {
  if (initialised_) return;
  initialised_ = true;
  // The about box is a visible button (a Linux window menu takes no items), and the window
  // icon is the logo.
  setWindowIcon(QIcon(logo_->grab()));

  // Settings first: without them the notice is shown before the window.
  SystemAdminSetup.LoadSettings();
  DebugLogSetState(SystemAdminSetup.DebugState);
  if (const Status loaded = LoadHistory(Counters, store_); !loaded) {
    ShowMessage("The coil counters could not be read and start from zero: " + loaded.Reason());
  }
  DebugLogOpen(DEBUG_LOG_TITLE, this, 1);
  BringCountersInStep();

  // With "Use Multithreading" on the drive thread opens the port as its first job; off, the
  // port opens here, in the window's own order.
  if (SystemAdminSetup.MultithreadState == 0) OpenPort();

  // A station never set up names its elements as they read, and waits with its controls
  // disabled for an administrator's "Save and Apply".
  const bool setUp = SystemAdminSetup.SetupDone == 1;
  if (setUp) {
    ListCoils();
  } else {
    TakeNamesFromElements();
  }
  SettingsInForce startup;
  startup.limits = true;
  startup.controlsEnabled = setUp;
  startup.names = true;
  PutSettingsInForce(startup);
  coilSetup_->Tension->setText(QStringLiteral("0"));
  RefreshStatus();
  coilSetup_->TopComing->setChecked(true);
  jog_->TraverseJogCount->setText(QStringLiteral("0"));
  jog_->SpindleJogCount->setText(QStringLiteral("0"));

  ApplyControlStates(controls::StartupTable(setUp));

  StartupTransfer();
  ShowLinkStatus();
  // With "Use Multithreading" on the drive thread keeps the drive's beat on its own clock; the
  // window's drive timer then only hands it the associations and the polling switch.
  winding_.StartDriveBeat();

  arrowTimer_.start();
  DebugCheck(arrowTimer_.isActive() ? 1 : 0, "0 != SetTimer(TIMER_ID, 750, NULL)", __FILE__,
             __LINE__);
  driveTimer_.start();
  DebugCheck(driveTimer_.isActive() ? 1 : 0,
             "0 != SetTimer(DRIVE_TIMER_ID, DRIVE_TIMER_INTERVAL, NULL)", __FILE__, __LINE__);

  OnAddRow();
  if (SystemAdminSetup.SetupDone == 0) coilSetup_->SetDirection->setEnabled(false);
}

void CWinderDlg::OnDestroy() {
  if (!initialised_ || destroyed_) return;
  destroyed_ = true;
  arrowTimer_.stop();
  driveTimer_.stop();
  // Logged once no drive job runs: a job keeps successes out of the log while it runs, and the
  // log keeps the window's order (timers, program pulse, port).
  const auto timersKilled = [] {
    DebugCheck(1, "KillTimer(TIMER_ID)", __FILE__, __LINE__);
    DebugCheck(1, "KillTimer(DRIVE_TIMER_ID)", __FILE__, __LINE__);
  };
  if (SystemAdminSetup.MultithreadState != 0) {
    // The drive thread ends the job under way after its exchange, then drops the program pulse
    // and closes the port as its last job; nothing touches the port, the recipe or this window
    // after it has been joined.
    winding_.Shutdown([this, timersKilled] {
      timersKilled();
      ClosePort();
    });
  } else {
    winding_.Shutdown();
    timersKilled();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ClosePort();
  }
  DebugLogClose();
  // Last, once nothing of the run can post any more: the journal marks a coil still running
  // as interrupted by it.
  JournalEvent(journal::EventKind::Station, journal::STATION_CLOSED_TEXT);
}

void CWinderDlg::OpenPort() {
  switch (SystemAdminSetup.ComPortSetting) {
    case 1:
      DebugCheck(RS232.OpenCom("COM1"), "RS232.OpenCom(\"COM1\")", __FILE__, __LINE__);
      break;
    case 2:
      DebugCheck(RS232.OpenCom("COM2"), "RS232.OpenCom(\"COM2\")", __FILE__, __LINE__);
      break;
    case 3:
      DebugCheck(RS232.OpenCom("COM3"), "RS232.OpenCom(\"COM3\")", __FILE__, __LINE__);
      break;
    case 4:
      DebugCheck(RS232.OpenCom("COM4"), "RS232.OpenCom(\"COM4\")", __FILE__, __LINE__);
      break;
    default:
      break;  // no port: every drive exchange will fail, and say so
  }
}

void CWinderDlg::ClosePort() {
  if (SystemAdminSetup.ControlDataLoaded == 1) {
    // The line's last exchange: the drive program sees the station gone.
    const unsigned char value[] = "+0";
    DebugCheck(
        DriveController.WriteValue(SPINDLE_ADDRESS, SystemAdminSetup.ControlData.Register[22].Data,
                                   value, std::strlen(reinterpret_cast<const char*>(value))),
        "DriveController.WriteValue(SPINDLE_ADDRESS, (const UCHAR *) "
        "SystemAdminSetup.ControlData.Register[22].Data, data, strlen((char *)data))",
        __FILE__, __LINE__);
  }
  DebugCheck(RS232.CloseCom(), "RS232.CloseCom()", __FILE__, __LINE__);
}

void CWinderDlg::JournalEvent(journal::EventKind kind, const std::string& text) {
  journal_.Post(journal::Event{journal::Clock::now(), kind, text, 0});
}

void CWinderDlg::EnableControls(int enable) {
  if (enable == 0) {
    rememberedTraverseMotion_ = krmdata.TraverseMotion;
    krmdata.TraverseMotion = 2;
  } else {
    krmdata.TraverseMotion = rememberedTraverseMotion_;
  }
  ApplyControlStates(controls::EnableControlsTable(enable != 0));
  ControlsEnabled = enable == 0 ? 0 : 1;
}

void CWinderDlg::ApplyControlStates(std::span<const ButtonChange> changes) {
  controls_.Apply(changes);
}

void CWinderDlg::RefreshStatus() {
  const StatusTexts texts = RefreshStatusTexts(winding_.State().Live(), Counters,
                                               krmdata.NumberOfLayers, krmdata.HomePosition);
  ShowStatus(texts);
}

void CWinderDlg::ApplyControlNames(const ControlDataRecord& names) {
  for (std::size_t k = 0; k < controls::NAME_ELEMENTS.size(); ++k) {
    if (controls::NAME_ELEMENTS[k].empty()) continue;
    controls_.SetText(controls::NAME_ELEMENTS[k], Text(names.NameText(k)));
  }
}

void CWinderDlg::TakeNamesFromElements() {
  ControlDataRecord& names = SystemAdminSetup.ControlData;
  for (std::size_t k = 0; k < controls::NAME_ELEMENTS.size(); ++k) {
    if (controls::NAME_ELEMENTS[k].empty()) continue;
    names.SetName(k, controls_.Text(controls::NAME_ELEMENTS[k]).toStdString());
  }
  for (int c = 0; c < GRID_COLUMNS; ++c) {
    names.SetName(controls::FIRST_COLUMN_NAME + c, DEFAULT_COLUMN_HEADINGS[c]);
  }
}

void CWinderDlg::SetColumnHeadings(const ControlDataRecord& names) {
  RecipeGridView* grid = coilSetup_->Grid;
  const QFontMetrics metrics = grid->horizontalHeader()->fontMetrics();
  for (int c = 0; c < GRID_COLUMNS; ++c) {
    const QString heading =
        Text(names.NameText(static_cast<std::size_t>(controls::FIRST_COLUMN_NAME + c)));
    GridModel.SetColumnHeading(c, heading);
    grid->setColumnWidth(
        c, std::max(COLUMN_WIDTHS[c], metrics.horizontalAdvance(heading) + HEADING_PADDING));
  }
}

std::string CWinderDlg::ControlName(int k) const {
  return SystemAdminSetup.ControlData.NameText(static_cast<std::size_t>(k));
}

void CWinderDlg::OnTimer(int id) {
  if (id == TIMER_ID) {
    winding_.OnArrowTimer();
    ShowLinkStatus();
  } else if (id == DRIVE_TIMER_ID) {
    DriveTick();
  }
}

void CWinderDlg::closeEvent(QCloseEvent* event) {
  if (runEnd_ != RunEnd::Running) {
    event->accept();
    return;
  }
  event->ignore();
  OnClose();
}

void CWinderDlg::reject() {
  // Escape asks for the password like the close box; it never ends the window by itself.
  QMetaObject::invokeMethod(this, &CWinderDlg::OnClose, Qt::QueuedConnection);
}

void CWinderDlg::OnClose() {
  if (runEnd_ != RunEnd::Running) return;
  KeyboardRequest request;
  request.prompt = EXIT_PASSWORD_PROMPT;
  request.mode = PASSWORD_MODE;
  request.masked = true;
  const std::string typed = questions_.GetKeyboardText(request);
  if (typed.empty()) return;
  bool accepted = false;
  if (const Status checked = CheckPassword(store_, PasswordKind::Exit, typed, accepted);
      !accepted) {
    // A wrong word is ignored; a store that cannot be read would refuse every word, so say why.
    if (!checked) ShowMessage("The exit password cannot be checked: " + checked.Reason());
    return;
  }
  // The counters are written here, after whatever the controller's saver still has to write.
  winding_.FlushHistory();
  if (const Status saved = SaveHistory(Counters, store_); !saved) {
    ShowMessage("The coil counters could not be saved: " + saved.Reason());
  }
  EndRun(RunEnd::ExitConfirmed);
}

void CWinderDlg::EndRun(RunEnd how) {
  if (runEnd_ != RunEnd::Running) return;
  runEnd_ = how;
  // A question open at this moment is cancelled, so that the run can end.
  for (int open = 0; open < 8; ++open) {
    auto* question = qobject_cast<QDialog*>(QApplication::activeModalWidget());
    if (!question || question == this) break;
    question->reject();
    question->hide();
  }
  done(QDialog::Rejected);
}

void CWinderDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FitToScreen();
  CentreOnScreen();
}

void CWinderDlg::FitToScreen() {
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!shown) return;
  // What the frame takes is only known once the window is shown; before, assume a title bar.
  const int frameWidth = std::max(0, frameGeometry().width() - width());
  const int frameHeight = std::max(30, frameGeometry().height() - height());
  const QRect available = shown->availableGeometry();
  resize(std::clamp(available.width() - frameWidth, touch_metrics::WINDOW_WIDTH,
                    touch_metrics::LARGEST_WIDTH),
         std::clamp(available.height() - frameHeight, touch_metrics::WINDOW_HEIGHT,
                    touch_metrics::LARGEST_HEIGHT));
}

void CWinderDlg::moveEvent(QMoveEvent* event) {
  QDialog::moveEvent(event);
  // The window stays where the operator expects it: a move is undone once the move is over.
  if (isVisible() && !recentring_) {
    recentring_ = true;
    QTimer::singleShot(0, this, [this] {
      CentreOnScreen();
      recentring_ = false;
    });
  }
}

void CWinderDlg::CentreOnScreen() {
  const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!shown) return;
  QRect frame = frameGeometry();
  frame.moveCenter(shown->availableGeometry().center());
  if (frame.topLeft() != frameGeometry().topLeft()) move(frame.topLeft());
}

template <typename Call>
void CWinderDlg::OnUiThread(Call call) {
  if (QThread::currentThread() == thread()) {
    call();
  } else {
    // Queued, never waited for: a thread that waited here for a modal dialog could hold up
    // the shutdown that joins it.
    Post(std::move(call));
  }
}

void CWinderDlg::ShowMessage(const std::string& text) {
  OnUiThread([this, text] { questions_.ShowMessage(text); });
}

void CWinderDlg::ShowMessageBox(const std::string& text, const std::string& caption) {
  OnUiThread([this, text, caption] { questions_.MessageBox(text, caption); });
}

namespace {

// One update posted to the window. Built whole before it is handed over, so that the window's
// thread reads nothing of it that the posting thread writes afterwards.
class PostedUpdate final : public QEvent {
 public:
  static QEvent::Type Kind() {
    static const auto REGISTERED = static_cast<QEvent::Type>(QEvent::registerEventType());
    return REGISTERED;
  }
  explicit PostedUpdate(UiSink::Update update) : QEvent(Kind()), update_(std::move(update)) {}
  void Run() const { update_(); }

 private:
  UiSink::Update update_;
};

}  // namespace

void CWinderDlg::Post(Update update) {
  auto* event = new PostedUpdate(std::move(update));
  HandOverFrom(&POSTED_UPDATES);
  // Qt owns the event from here; it drops it when the window is gone before it runs.
  QCoreApplication::postEvent(this, event);
}

void CWinderDlg::customEvent(QEvent* event) {
  // Before anything of the event is read.
  HandOverTo(&POSTED_UPDATES);
  if (event->type() != PostedUpdate::Kind()) {
    QDialog::customEvent(event);
    return;
  }
  static_cast<const PostedUpdate*>(event)->Run();
}

void CWinderDlg::PostQuitRequest() {
  Post([this] { EndRun(RunEnd::DebugLogQuit); });
}

}  // namespace windrel
