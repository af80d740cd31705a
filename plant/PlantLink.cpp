#include "PlantLink.h"

#include <algorithm>
#include <utility>

#include "Sha256.h"
#include "StationId.h"
#include "Throttle.h"

namespace windrel::plant {

namespace {

constexpr std::string_view CLIENT_ID_PREFIX = "windrel-";
// An answer the session refused (its queue full) is tried again this soon.
constexpr std::chrono::milliseconds ANSWER_RETRY{50};
// Puts answered busy are journaled as one event at most this often.
constexpr std::chrono::seconds BUSY_EVENT_EVERY{10};

std::optional<ThrottleClock::time_point> Earliest(std::optional<ThrottleClock::time_point> a,
                                                  std::optional<ThrottleClock::time_point> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

}  // namespace

PlantLink::PlantLink(PlantLinkOptions options)
    : options_(std::move(options)), topics_(options_.stationId) {}

PlantLink::~PlantLink() {
  Stop();
}

Status PlantLink::CheckOptions() const {
  if (Status id = CheckStationId(options_.stationId); !id) return id.Context("PlantStationId");
  if (options_.recipesIn && options_.coilFolder.empty()) {
    return Status::Failure("recipes from the plant are on, but no coil folder is set");
  }
  return Status::Ok();
}

Status PlantLink::Start() {
  {
    std::lock_guard lock(mutex_);
    if (started_) return Status::Failure("the plant link was started already");
    started_ = true;
  }
  if (options_.broker.host.empty()) return Status::Ok();  // no broker: the link stays Off
  if (Status usable = CheckOptions(); !usable) {
    std::lock_guard lock(mutex_);
    refused_ = PlantLinkState::Refused(usable.Reason());
    return usable;
  }

  SessionOptions session;
  session.broker = options_.broker;
  session.clientId = std::string(CLIENT_ID_PREFIX) + options_.stationId;
  session.user = options_.user;
  session.password = options_.password;
  session.caFile = options_.caFile;
  session.caFolder = options_.caFolder;
  session.presence = Presence{topics_.status};
  session.stopGrace = options_.stopGrace;
  session.resendTimeout = options_.resendTimeout;
  session.takenOverWait = options_.takenOverWait;
  // A put larger than a recipe may be is refused by its size, never copied.
  session.maxPayloadIn = options_.recipeMaxBytes;
  if (options_.journal != nullptr && !options_.journalPath.empty()) {
    ForwarderOptions forwarding;
    forwarding.journalPath = options_.journalPath;
    forwarding.stationId = options_.stationId;
    forwarding.coilTopic = topics_.coil;
    forwarding.eventTopic = topics_.event;
    forwarder_ = std::make_unique<PlantForwarder>(
        std::move(forwarding),
        [this](std::string_view topic, std::string_view payload) {
          return session_->Publish(topic, payload, Qos::AtLeastOnce, false);
        },
        *options_.journal);
  }
  SessionCallbacks callbacks;
  callbacks.stateChanged = [this](const PlantLinkState& state) { OnLinkChanged(state); };
  callbacks.acknowledged = [this](int mid) { OnAcknowledged(mid); };
  callbacks.refused = [this](int mid, const std::string& reason) { OnRefused(mid, reason); };
  callbacks.lost = [this] { OnLost(); };
  if (options_.recipesIn) {
    callbacks.message = [this](const MqttMessage& message) { OnMessage(message); };
  }
  session_ = std::make_unique<MqttSession>(std::move(session), std::move(callbacks));
  if (options_.recipesIn) {
    if (Status subscribed = session_->Subscribe(topics_.recipePut, Qos::AtLeastOnce); !subscribed) {
      return subscribed;
    }
  }
  // The link's thread and the forwarder first, so that they hear the session's first change of
  // state.
  thread_ = std::thread([this] { Run(); });
  if (forwarder_) {
    forwarder_->Start();
    forwarderToWake_ = forwarder_.get();
  }
  return session_->Start();
}

void PlantLink::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  // The session first, so that the acknowledgements of its last moments still mark records
  // sent; the forwarder then posts its last mark.
  forwarderToWake_ = nullptr;
  if (session_) session_->Stop();
  if (forwarder_) forwarder_->Stop();
}

void PlantLink::UpdateState(const StationState& state) {
  {
    std::lock_guard lock(mutex_);
    inbox_.state = state;
  }
  wake_.notify_one();
}

void PlantLink::OfferSample(const journal::Sample& sample) {
  {
    std::lock_guard lock(mutex_);
    inbox_.sample = sample;
  }
  wake_.notify_one();
}

void PlantLink::JournalWritten() {
  if (PlantForwarder* forwarder = forwarderToWake_.load()) forwarder->Wake();
}

PlantLinkState PlantLink::State() const {
  {
    std::lock_guard lock(mutex_);
    if (refused_) return *refused_;
  }
  return session_ ? session_->State() : PlantLinkState::Off();
}

void PlantLink::OnLinkChanged(const PlantLinkState& state) {
  {
    std::lock_guard lock(mutex_);
    inbox_.linkChanged = true;
    if (state == PlantLinkState::Online()) inbox_.cameOnline = true;
  }
  wake_.notify_one();
  if (forwarder_) forwarder_->LinkChanged(state);
  if (options_.stateChanged) options_.stateChanged(state);
}

void PlantLink::OnAcknowledged(int mid) {
  if (forwarder_ && forwarder_->Acknowledged(mid)) return;
  std::lock_guard lock(answersMutex_);
  answersInFlight_.erase(mid);
}

void PlantLink::OnRefused(int mid, const std::string&) {
  if (forwarder_ && forwarder_->Refused(mid)) return;
  // An answer the broker will not take (its access list): the status line tells why, and the
  // outcome is in the journal; sending it again would only be refused again.
  std::lock_guard lock(answersMutex_);
  answersInFlight_.erase(mid);
}

void PlantLink::OnLost() {
  if (forwarder_) forwarder_->Lost();
  std::map<int, std::string> lost;
  {
    std::lock_guard lock(answersMutex_);
    lost.swap(answersInFlight_);
  }
  if (lost.empty()) return;
  {
    // In front of the others, in the order they were first handed over; over the cap if need
    // be, as they were counted once already.
    std::lock_guard lock(mutex_);
    for (auto each = lost.rbegin(); each != lost.rend(); ++each) {
      answerBytes_ += each->second.size();
      answersWaiting_.push_front(std::move(each->second));
    }
    inbox_.answersQueued = true;
  }
  wake_.notify_one();
}

IntakeContext PlantLink::Context() const {
  IntakeContext context;
  context.station = options_.stationId;
  context.coilFolder = options_.coilFolder;
  context.now = journal::Clock::now();
  context.maxBytes = options_.recipeMaxBytes;
  return context;
}

bool PlantLink::QueueAnswerLocked(std::string answer) {
  if (answersWaiting_.size() >= MAX_WAITING_ANSWERS ||
      answerBytes_ + answer.size() > MAX_WAITING_ANSWER_BYTES) {
    ++unanswered_;
    return false;
  }
  answerBytes_ += answer.size();
  answersWaiting_.push_back(std::move(answer));
  return true;
}

void PlantLink::OnMessage(const MqttMessage& message) {
  const std::optional<std::string> name = topics_.RecipeName(message.topic);
  if (!name) return;
  if (message.tooLarge) {
    // Refused on the network thread, by its size alone: the bytes were never copied.
    IntakeOutcome refused = RefuseBySize(*name, message.size, Context());
    Post(std::move(refused.event));
    {
      std::lock_guard lock(mutex_);
      inbox_.answersQueued = QueueAnswerLocked(std::move(refused.answer));
    }
    wake_.notify_one();
    return;
  }
  {
    std::lock_guard lock(mutex_);
    if (inbox_.recipes.size() < MAX_WAITING_RECIPES) {
      inbox_.recipes.push_back(message);
    } else if (!message.payload.empty()) {
      // Answered, but not taken: the plant sends it again later. (An empty one asks nothing.)
      if (QueueAnswerLocked(BusyAnswer(*name, inbox_.recipes.size(), Context()))) {
        ++inbox_.busy;
        inbox_.answersQueued = true;
      }
    }
  }
  wake_.notify_one();
}

bool PlantLink::PublishAnswers() {
  for (;;) {
    std::string answer;
    {
      std::lock_guard lock(mutex_);
      if (answersWaiting_.empty()) return true;
      answer = answersWaiting_.front();
    }
    {
      std::lock_guard lock(answersMutex_);
      const PublishResult published =
          session_->Publish(topics_.recipeResult, answer, Qos::AtLeastOnce, false);
      if (!published) return false;
      answersInFlight_[published.mid] = answer;
    }
    std::lock_guard lock(mutex_);
    // Only this thread takes from the front; OnLost puts answers before it, never one of these.
    const auto at = std::find(answersWaiting_.begin(), answersWaiting_.end(), answer);
    if (at != answersWaiting_.end()) {
      answerBytes_ -= at->size();
      answersWaiting_.erase(at);
    }
  }
}

void PlantLink::Run() {
  Throttle<StationState> stateThrottle(options_.stateInterval);
  Throttle<journal::Sample> liveThrottle(options_.liveInterval);
  std::optional<StationState> latest;   // the newest from the window
  std::optional<StationState> offered;  // the last one handed to the throttle
  bool online = false;
  std::optional<ThrottleClock::time_point> answersAt;  // answers to try again then
  std::size_t busy = 0;                                // puts answered busy, not yet journaled
  std::size_t unanswered = 0;
  ThrottleClock::time_point busyToldAt{};

  const auto publishState = [&](const StationState& state, ThrottleClock::time_point now) {
    const std::string json = StateJson(state, options_.stationId, journal::Clock::now());
    if (session_->Publish(topics_.state, json, Qos::AtLeastOnce, true)) return;
    // Refused (too many messages unacknowledged): tried again after the interval.
    if (stateThrottle.Offer(state, now)) stateThrottle.Drop();
  };

  std::unique_lock lock(mutex_);
  for (;;) {
    const auto ready = [this] {
      return stopping_ || inbox_.state || inbox_.sample || inbox_.linkChanged ||
             !inbox_.recipes.empty() || inbox_.answersQueued;
    };
    const auto due = Earliest(Earliest(stateThrottle.DueAt(), liveThrottle.DueAt()), answersAt);
    if (due) {
      wake_.wait_until(lock, *due, ready);
    } else {
      wake_.wait(lock, ready);
    }
    if (stopping_) return;
    Inbox inbox = std::exchange(inbox_, Inbox{});
    busy += inbox.busy;
    unanswered += std::exchange(unanswered_, 0);
    lock.unlock();

    const auto now = ThrottleClock::now();
    if (inbox.state) latest = std::move(inbox.state);
    if (inbox.linkChanged) {
      online = session_->State().kind == PlantLinkState::Kind::Online;
      if (!online) {
        // Nothing waits through an outage: the retained state is sent again on the next
        // connect, and old live values are of no use to anyone.
        stateThrottle.Drop();
        liveThrottle.Drop();
      }
    }
    if (online && inbox.cameOnline) {
      // Every connect, as the state: a broker restarted without persistence has lost it, and
      // an administrator may have changed the nameplate since.
      Publish(topics_.identity, IdentityJson(options_.identity, options_.stationId),
              Qos::AtLeastOnce, true);
    }
    if (online && inbox.cameOnline && latest) {
      // Every connect publishes the state, whatever the broker kept: a broker restarted
      // without persistence has lost it.
      offered = latest;
      stateThrottle.SentAt(now);
      publishState(*latest, now);
    }
    if (online && latest && latest != offered) {
      offered = latest;
      if (auto state = stateThrottle.Offer(*latest, now)) publishState(*state, now);
    }
    if (online) {
      if (auto state = stateThrottle.Due(now)) publishState(*state, now);
    }
    if (online && inbox.sample) {
      if (auto sample = liveThrottle.Offer(std::move(*inbox.sample), now)) {
        Publish(topics_.live, LiveJson(*sample, options_.stationId), Qos::AtMostOnce, false);
      }
    }
    if (online) {
      if (auto sample = liveThrottle.Due(now)) {
        Publish(topics_.live, LiveJson(*sample, options_.stationId), Qos::AtMostOnce, false);
      }
    }
    for (const MqttMessage& recipe : inbox.recipes) TakeRecipe(recipe, latest ? &*latest : nullptr);
    // A flood of puts is journaled as counts, not one event each.
    if ((busy > 0 || unanswered > 0) && now >= busyToldAt + BUSY_EVENT_EVERY) {
      std::string text;
      if (busy > 0) {
        text = std::to_string(busy) +
               " recipe puts from the plant answered busy: the station was still taking " +
               std::to_string(MAX_WAITING_RECIPES) + " earlier ones";
      }
      if (unanswered > 0) {
        if (!text.empty()) text += "; ";
        text += std::to_string(unanswered) +
                " recipe puts from the plant not answered: " + std::to_string(MAX_WAITING_ANSWERS) +
                " answers waited to be sent";
      }
      Post(journal::Event{journal::Clock::now(), journal::EventKind::Recipe, text});
      busy = 0;
      unanswered = 0;
      busyToldAt = now;
    }
    answersAt.reset();
    if (!PublishAnswers()) answersAt = ThrottleClock::now() + ANSWER_RETRY;
    if ((busy > 0 || unanswered > 0) && !answersAt) answersAt = busyToldAt + BUSY_EVENT_EVERY;
    lock.lock();
  }
}

void PlantLink::TakeRecipe(const MqttMessage& message, const StationState* latest) {
  const std::optional<std::string> name = topics_.RecipeName(message.topic);
  if (!name) return;
  IntakeContext context = Context();
  if (latest != nullptr) {
    context.coilBeingWound = latest->coilArmed.empty() ? latest->coil : latest->coilArmed;
  }
  if (message.payload.empty()) retainedTaken_.erase(*name);  // the plant cleared it
  const std::string digest = message.retained ? journal::Sha256Hex(message.payload) : "";
  if (message.retained) {
    const auto taken = retainedTaken_.find(*name);
    if (taken != retainedTaken_.end() && taken->second == digest) return;
  }
  std::optional<IntakeOutcome> outcome = plant::TakeRecipe(*name, message.payload, context);
  if (!outcome) return;
  // A refused one is tried again when it comes again: the coil may no longer be wound.
  if (message.retained && outcome->accepted) retainedTaken_[*name] = digest;
  // On record before the plant is told, so that whoever reads the answer finds it journaled.
  Post(std::move(outcome->event));
  if (outcome->accepted && options_.recipeSaved) options_.recipeSaved(outcome->savedAs);
  std::lock_guard lock(mutex_);
  QueueAnswerLocked(std::move(outcome->answer));
}

void PlantLink::Publish(std::string_view topic, const std::string& payload, Qos qos,
                        bool retained) {
  // A refused live value is not kept: the next poll brings a newer value.
  (void)session_->Publish(topic, payload, qos, retained);
}

void PlantLink::Post(journal::Event event) {
  if (options_.journal != nullptr) options_.journal->Post(std::move(event));
}

}  // namespace windrel::plant
