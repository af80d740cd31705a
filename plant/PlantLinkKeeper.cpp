#include "PlantLinkKeeper.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace windrel::plant {

namespace {

// A link to start, or none (the link stops and none follows), with the number of the change
// that asked for it.
struct Change {
  std::uint64_t number = 0;
  std::optional<PlantLinkOptions> options;
  std::shared_ptr<journal::JournalSink> journal;  // the link's way to the journal, if any
};

}  // namespace

struct PlantLinkKeeper::Core {
  Core(Told toldIn, LinkChanged changedIn, ThreadEnded endedIn)
      : told(std::move(toldIn)), changed(std::move(changedIn)), threadEnded(std::move(endedIn)) {}

  // Runs `call` unless the keeper was closed; calls from the link's threads and the close wait
  // for each other here, so that none runs after Close returned.
  template <typename Call>
  void Pass(Call&& call) {
    std::lock_guard lock(passMutex);
    if (!silenced) call();
  }
  // A state of change `number`'s link; dropped once a later change was asked for.
  void Tell(std::uint64_t number, const PlantLinkState& state) {
    std::lock_guard lock(passMutex);
    if (!silenced && number == lastChange && told) told(state);
  }
  // A new change: from here on, only its link's states are told, and `state` first.
  std::uint64_t Begin(const PlantLinkState& state) {
    std::lock_guard lock(passMutex);
    ++lastChange;
    if (!silenced && told) told(state);
    return lastChange;
  }
  void Silence() {
    std::lock_guard lock(passMutex);
    silenced = true;
  }

  void Ask(Change change) {
    {
      std::lock_guard lock(mutex);
      if (closing) return;
      waiting = std::move(change);
    }
    wake.notify_all();
  }

  // The link's entries on their way to the journal, while the keeper is open. Lives as long as
  // the link does: the link's deleter holds it.
  class PassedJournal final : public journal::JournalSink {
   public:
    PassedJournal(Core& core, journal::JournalSink& journal) : core_(core), journal_(journal) {}
    void Post(journal::Entry entry) override {
      core_.Pass([&] { journal_.Post(std::move(entry)); });
    }

   private:
    Core& core_;
    journal::JournalSink& journal_;
  };

  void Run();
  void StopRunning();
  void StartLink(Change change);

  const Told told;
  const LinkChanged changed;
  const ThreadEnded threadEnded;

  std::mutex passMutex;
  bool silenced = false;
  std::uint64_t lastChange = 0;

  mutable std::mutex mutex;
  std::condition_variable wake;
  std::condition_variable ended;
  std::optional<Change> waiting;
  bool closing = false;
  bool finished = false;
  std::shared_ptr<PlantLink> link;  // the link running; only the keeper's thread replaces it

  std::thread thread;
};

void PlantLinkKeeper::Core::Run() {
  std::unique_lock lock(mutex);
  for (;;) {
    wake.wait(lock, [this] { return closing || waiting.has_value(); });
    std::optional<Change> next = std::exchange(waiting, std::nullopt);
    lock.unlock();
    StopRunning();
    lock.lock();
    // A change asked for while the old link stopped replaces this one; a close ends it all.
    if (closing) break;
    if (waiting || !next || !next->options) continue;
    lock.unlock();
    StartLink(std::move(*next));
    lock.lock();
  }
  finished = true;
  lock.unlock();
  ended.notify_all();
  if (threadEnded) threadEnded();
}

void PlantLinkKeeper::Core::StopRunning() {
  std::shared_ptr<PlantLink> old;
  {
    std::lock_guard lock(mutex);
    old = std::move(link);
  }
  if (!old) return;
  Pass([this] {
    if (changed) changed(nullptr);
  });
  // The slow part: the goodbye to the broker, or a name lookup the session waits for.
  old->Stop();
}

void PlantLinkKeeper::Core::StartLink(Change change) {
  PlantLinkOptions options = std::move(*change.options);
  options.journal = change.journal.get();
  const std::uint64_t number = change.number;
  // The link's threads reach the keeper through a plain pointer: every link stops on this
  // thread, which holds the keeper's core, before the core can go.
  options.stateChanged = [this, number](const PlantLinkState& state) { Tell(number, state); };
  if (options.recipeSaved) {
    options.recipeSaved = [this, saved = std::move(options.recipeSaved)](const std::string& name) {
      Pass([&] { saved(name); });
    };
  }
  std::shared_ptr<PlantLink> started(
      new PlantLink(std::move(options)),
      [journal = std::move(change.journal)](PlantLink* gone) { delete gone; });
  if (const Status status = started->Start(); !status) {
    Tell(number, PlantLinkState::Refused(status.Reason()));
    started->Stop();
    return;
  }
  {
    std::lock_guard lock(mutex);
    link = started;
  }
  Pass([this, &started] {
    if (changed) changed(started);
  });
}

PlantLinkKeeper::PlantLinkKeeper(Told told, LinkChanged changed, ThreadEnded ended)
    : core_(std::make_shared<Core>(std::move(told), std::move(changed), std::move(ended))) {
  // The thread holds the core too, so that it may end after the keeper has gone.
  core_->thread = std::thread([core = core_] { core->Run(); });
}

PlantLinkKeeper::~PlantLinkKeeper() {
  Close();
}

void PlantLinkKeeper::Start(PlantLinkOptions options) {
  if (closed_) return;
  Change change;
  change.number = core_->Begin(options.broker.host.empty() ? PlantLinkState::Off()
                                                           : PlantLinkState::Connecting());
  if (options.journal != nullptr) {
    change.journal = std::make_shared<Core::PassedJournal>(*core_, *options.journal);
  }
  change.options = std::move(options);
  core_->Ask(std::move(change));
}

void PlantLinkKeeper::Stop(const PlantLinkState& state) {
  if (closed_) return;
  Change change;
  change.number = core_->Begin(state);
  core_->Ask(std::move(change));
}

bool PlantLinkKeeper::Close(std::chrono::milliseconds bound) {
  if (closed_) return closedInTime_;
  closed_ = true;
  {
    std::lock_guard lock(core_->mutex);
    core_->closing = true;
    core_->waiting.reset();
  }
  core_->wake.notify_all();
  {
    std::unique_lock lock(core_->mutex);
    closedInTime_ = core_->ended.wait_for(lock, bound, [this] { return core_->finished; });
  }
  core_->Silence();
  if (closedInTime_) {
    core_->thread.join();
  } else {
    // Still ending its link: it holds the core, and reaches nothing of the station any more.
    core_->thread.detach();
  }
  return closedInTime_;
}

std::shared_ptr<PlantLink> PlantLinkKeeper::Link() const {
  std::lock_guard lock(core_->mutex);
  return core_->link;
}

}  // namespace windrel::plant
