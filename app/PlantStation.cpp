#include "PlantStation.h"

#include <chrono>
#include <iostream>
#include <utility>

#include "CoilFolder.h"
#include "KorvaneDlg.h"
#include "PlantIdentity.h"
#include "PlantPassword.h"
#include "PlantSettingCheck.h"
#include "RegistryStore.h"
#include "StationId.h"
#include "StationState.h"

namespace windrel {

namespace {

// How often the window's state is looked at; the link sends it only when it changed, and at
// most as often as its own interval allows.
constexpr int STATE_LOOK_MS = 250;

const char* CycleName(CyclePhase phase) {
  switch (phase) {
    case CyclePhase::Running:
      return "running";
    case CyclePhase::Held:
      return "held";
    case CyclePhase::Idle:
      break;
  }
  return "idle";
}

plant::StationState StateOf(CWinderDlg& window) {
  const WindingController& winding = window.Winding();
  const CycleState& cycle = winding.State();
  const LinkHealth health = window.StationLink.Health();
  plant::StationState state;
  state.winding = cycle.Cycle != CyclePhase::Idle;
  if (state.winding) {
    state.coil = winding.SentRecipe();
    state.row = winding.PolledRow();
  }
  state.manual = cycle.ManualMode != 0;
  state.cycle = CycleName(cycle.Cycle);
  // Without the time of the last good exchange, which would make every second a change.
  state.driveLink = LinkStateWords(health);
  state.driveLinkOk = health.state == LinkState::Connected || health.state == LinkState::Unknown;
  state.coilArmed = winding.ArmedRecipe();
  state.coilCount = window.Counters.CoilCount;
  state.totalCount = window.Counters.TotalCoilCount;
  return state;
}

}  // namespace

PlantStation::PlantStation(RegistryStore& store, std::string journalPath)
    : store_(store),
      journalPath_(std::move(journalPath)),
      keeper_([this](const plant::PlantLinkState& state) { Show(state); },
              [this](std::shared_ptr<plant::PlantLink> link) {
                if (tap_) tap_->SetLink(std::move(link));
              }) {
  stateTimer_.setInterval(STATE_LOOK_MS);
  connect(&stateTimer_, &QTimer::timeout, this, [this] {
    if (!window_) return;
    if (const std::shared_ptr<plant::PlantLink> link = keeper_.Link()) {
      link->UpdateState(StateOf(*window_));
    }
  });
}

PlantStation::~PlantStation() {
  Detach();
}

void PlantStation::SetJournal(journal::JournalSink& journal) {
  journal_ = &journal;
  tap_ = std::make_unique<plant::PlantJournalTap>(journal);
}

journal::JournalSink& PlantStation::Tap() {
  return *tap_;
}

void PlantStation::Attach(CWinderDlg& window) {
  window_ = &window;
  {
    std::lock_guard lock(shownMutex_);
    shownOn_ = &window;
  }
  window.OnPlantSettingsSaved([this] { Restart(); });
  // The window loads its settings as its run begins; the link starts once they are there.
  QTimer::singleShot(0, this, [this] {
    Restart();
    stateTimer_.start();
  });
}

void PlantStation::Detach() {
  stateTimer_.stop();
  keeper_.Close();
  if (tap_) tap_->SetLink(nullptr);
  {
    std::lock_guard lock(shownMutex_);
    shownOn_ = nullptr;
  }
  window_ = nullptr;
}

void PlantStation::JournalWritten() {
  if (const std::shared_ptr<plant::PlantLink> link = keeper_.Link()) link->JournalWritten();
}

void PlantStation::Restart() {
  if (!window_ || !journal_) return;
  const SystemSetup& setup = window_->SystemAdminSetup;
  const std::string brokerText = setup.PlantBroker;
  if (brokerText.empty()) {
    keeper_.Stop(plant::PlantLinkState::Off());
    return;
  }
  plant::PlantLinkOptions options;
  if (const Status parsed = plant::ParseBrokerUrl(brokerText, options.broker); !parsed) {
    keeper_.Stop(plant::PlantLinkState::Refused(parsed.Reason()));
    return;
  }
  if (const Status id = plant::ResolveStationId(setup.PlantStationId, options.stationId); !id) {
    keeper_.Stop(plant::PlantLinkState::Refused(id.Reason()));
    return;
  }
  options.identity = plant::PlantIdentity{
      setup.PlantManufacturer, setup.PlantSerialNumber, setup.PlantModel,
      setup.PlantYear,         setup.PlantLocation,     plant::StationSoftwareRevision()};
  options.user = setup.PlantUser;
  options.caFile = setup.PlantCaFile;
  if (const Status read = PlantPassword::BesideStore(store_.Path()).Read(options.password); !read) {
    keeper_.Stop(plant::PlantLinkState::Refused(read.Reason()));
    return;
  }
  // A password over mqtt:// is the administrator's choice, not refused; it is on record where a
  // maintainer looks (the journal, and the service's log through standard error).
  if (const std::string warning =
          plant::PlainPasswordWarning(brokerText, !options.password.empty());
      !warning.empty()) {
    std::cerr << "windrel: plant link: " << warning << '\n';
    journal_->Post(journal::Event{journal::Clock::now(), journal::EventKind::Station,
                                  "Plant link: " + warning});
  }
  options.journalPath = journalPath_;
  options.recipesIn = setup.PlantRecipesIn == 1;
  options.coilFolder = window_->CoilFolder();
  options.liveInterval = std::chrono::milliseconds(setup.PlantLiveInterval);
  options.resendTimeout = std::chrono::seconds(setup.PlantResendSeconds);
  options.recipeMaxBytes = static_cast<std::size_t>(setup.PlantRecipeMaxBytes);
  options.journal = journal_;
  options.recipeSaved = [this](const std::string&) {
    std::lock_guard lock(shownMutex_);
    if (!shownOn_) return;
    CWinderDlg* window = shownOn_;
    window->Post([window] { window->OnCoilFolderChanged(); });
  };
  keeper_.Start(std::move(options));
}

void PlantStation::Show(const plant::PlantLinkState& state) {
  std::lock_guard lock(shownMutex_);
  // Trouble goes to the service's log too, where a maintainer looks after the fact (another
  // station with this id, a topic the broker refuses, a certificate not trusted).
  if (state.Trouble() && troubleLogged_ != state) {
    std::cerr << "windrel: " << plant::PlantLinkStatusText(state) << '\n';
  }
  troubleLogged_ = state.Trouble() ? std::optional(state) : std::nullopt;
  if (!shownOn_) return;
  CWinderDlg* window = shownOn_;
  window->Post([window, state] { window->ShowPlantStatus(state); });
}

}  // namespace windrel
