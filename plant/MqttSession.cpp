#include "MqttSession.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "MqttReasons.h"

namespace windrel::plant {

namespace {

using Steady = std::chrono::steady_clock;

std::span<const std::byte> Bytes(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// How long one pass of libmosquitto's loop waits for the socket; it bounds how soon the
// network thread sees Stop.
constexpr int LOOP_WAIT_MS = 100;
constexpr int GOODBYE_LOOP_WAIT_MS = 20;
constexpr std::size_t LARGEST_PAYLOAD = 268435455;
constexpr int MIN_KEEP_ALIVE_SECONDS = 5;

void EnsureLibrary() {
  // Once per process, whatever the number of sessions. libmosquitto writes a TLS connection
  // through write(2), which raises SIGPIPE when the broker has just gone: a lost network must
  // end a connection, never the station.
  static const int LIBRARY_READY = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return mosquitto_lib_init();
  }();
  (void)LIBRARY_READY;
}

// A token no other session has: 128 random bits in hex.
std::string NewToken() {
  std::random_device random;
  std::string token;
  for (int i = 0; i < 4; ++i) {
    char part[9];
    std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(random()));
    token += part;
  }
  return token;
}

constexpr const char* TOKEN_PROPERTY = "session";

}  // namespace

MqttSession::MqttSession(SessionOptions options, SessionCallbacks callbacks)
    : options_(std::move(options)), callbacks_(std::move(callbacks)), token_(NewToken()) {}

MqttSession::~MqttSession() {
  Stop();
  if (client_ != nullptr) mosquitto_destroy(client_);
}

Status MqttSession::Start() {
  if (client_ != nullptr) return Status::Failure("the plant link was started already");
  if (Status configured = Configure(); !configured) {
    if (client_ != nullptr) mosquitto_destroy(client_);
    client_ = nullptr;
    std::lock_guard lock(stateMutex_);
    state_ = PlantLinkState::Refused(configured.Reason());
    return configured;
  }
  {
    std::lock_guard lock(publishMutex_);
    accepting_ = true;
  }
  thread_ = std::thread([this] { Run(); });
  return Status::Ok();
}

Status MqttSession::Configure() {
  EnsureLibrary();
  if (options_.broker.host.empty()) return Status::Failure("no broker host is set");
  if (options_.clientId.empty()) return Status::Failure("the station id (client id) is empty");
  if (options_.keepAlive.count() < MIN_KEEP_ALIVE_SECONDS) {
    return Status::Failure("the keepalive is under 5 s");
  }
  if (options_.broker.tls && !options_.caFile.empty() &&
      access(options_.caFile.c_str(), R_OK) != 0) {
    return Status::Failure("TLS: the CA file '" + options_.caFile +
                           "' is missing or cannot be read (check PlantCaFile)");
  }
  if (options_.broker.tls && options_.caFile.empty() &&
      access(options_.caFolder.c_str(), R_OK | X_OK) != 0) {
    return Status::Failure("TLS: the system's CA folder '" + options_.caFolder +
                           "' is missing or cannot be read (install ca-certificates, or set "
                           "PlantCaFile)");
  }
  if (options_.presence &&
      mosquitto_pub_topic_check(options_.presence->topic.c_str()) != MOSQ_ERR_SUCCESS) {
    return Status::Failure("the status topic '" + options_.presence->topic +
                           "' is not a valid topic");
  }
  protocol_ = MQTT_PROTOCOL_V5;
  return MakeClient();
}

Status MqttSession::MakeClient() {
  mosquitto* client = mosquitto_new(options_.clientId.c_str(), true, this);
  if (client == nullptr) return Status::Failure("libmosquitto could not make a client");
  if (Status set = SetUpClient(client); !set) {
    mosquitto_destroy(client);
    return set;
  }
  // Set up before Publish can see it: libmosquitto's setters take the client's callback lock,
  // which its callbacks hold while they take publishMutex_.
  std::lock_guard lock(publishMutex_);
  client_ = client;
  return Status::Ok();
}

Status MqttSession::SetUpClient(mosquitto* client) {
  mosquitto_int_option(client, MOSQ_OPT_PROTOCOL_VERSION, protocol_);
  // Publish and Subscribe then only queue and wake the network thread (see Publish).
  mosquitto_threaded_set(client, true);
  mosquitto_connect_v5_callback_set(client, &MqttSession::OnConnect);
  mosquitto_disconnect_v5_callback_set(client, &MqttSession::OnDisconnect);
  mosquitto_publish_v5_callback_set(client, &MqttSession::OnPublish);
  mosquitto_message_v5_callback_set(client, &MqttSession::OnMessage);
  mosquitto_log_callback_set(client, &MqttSession::OnLog);

  if (!options_.user.empty()) {
    const char* password = options_.password.empty() ? nullptr : options_.password.c_str();
    if (mosquitto_username_pw_set(client, options_.user.c_str(), password) != MOSQ_ERR_SUCCESS) {
      return Status::Failure("libmosquitto refused the user name");
    }
  }
  if (Status will = SetWill(client); !will) return will;
  if (options_.broker.tls) {
    // Without a CA file, the system's CA folder: libmosquitto 2.0.11 handed neither a file nor
    // a folder sets up TLS with no CA at all, and no broker's certificate is then trusted.
    const bool own = !options_.caFile.empty();
    if (mosquitto_tls_set(client, own ? options_.caFile.c_str() : nullptr,
                          own ? nullptr : options_.caFolder.c_str(), nullptr, nullptr,
                          nullptr) != MOSQ_ERR_SUCCESS) {
      return Status::Failure(own ? "TLS: libmosquitto refused the CA file '" + options_.caFile +
                                       "' (check PlantCaFile)"
                                 : "TLS: libmosquitto refused the system's CA folder '" +
                                       options_.caFolder + "'");
    }
    // 1 is SSL_VERIFY_PEER: the broker's certificate must chain to the CA, and its name is
    // checked against the host unless tls_insecure is set, which it never is.
    mosquitto_tls_opts_set(client, 1, nullptr, nullptr);
    mosquitto_tls_insecure_set(client, false);
  }
  return Status::Ok();
}

Status MqttSession::SetWill(mosquitto* client) {
  if (!options_.presence) return Status::Ok();
  const Presence& presence = *options_.presence;
  mosquitto_property* mark = nullptr;
  if (protocol_ == MQTT_PROTOCOL_V5) {
    mosquitto_property_add_string_pair(&mark, MQTT_PROP_USER_PROPERTY, TOKEN_PROPERTY,
                                       token_.c_str());
  }
  // libmosquitto takes the properties over when it accepts the will.
  if (mosquitto_will_set_v5(client, presence.topic.c_str(),
                            static_cast<int>(presence.offline.size()), presence.offline.data(),
                            static_cast<int>(Qos::AtLeastOnce), true, mark) != MOSQ_ERR_SUCCESS) {
    mosquitto_property_free_all(&mark);
    return Status::Failure("libmosquitto refused the last will on '" + presence.topic + "'");
  }
  return Status::Ok();
}

void MqttSession::Stop() {
  {
    std::lock_guard lock(publishMutex_);
    accepting_ = false;
  }
  {
    std::lock_guard lock(stopMutex_);
    stopping_ = true;
  }
  stopAsked_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool MqttSession::Stopping() const {
  std::lock_guard lock(stopMutex_);
  return stopping_;
}

bool MqttSession::WaitBeforeRetry(std::chrono::milliseconds delay) {
  std::unique_lock lock(stopMutex_);
  return !stopAsked_.wait_for(lock, delay, [this] { return stopping_; });
}

void MqttSession::Run() {
  std::chrono::milliseconds delay = options_.retryFirst;
  bool first = true;
  while (true) {
    refused_ = false;
    reachedOnline_ = false;
    takenOver_ = false;
    fallBack_ = false;
    statusLooked_ = false;
    dropError_ = MOSQ_ERR_SUCCESS;
    dropErrno_ = 0;
    {
      std::lock_guard lock(logMutex_);
      tlsDetail_.clear();
    }
    // The first call sets libmosquitto's host and port, and makes the pipe Publish wakes this
    // thread with; it runs before any Publish is let through, which may then write that pipe.
    int result =
        first ? mosquitto_connect_async(client_, options_.broker.host.c_str(), options_.broker.port,
                                        static_cast<int>(options_.keepAlive.count()))
              : mosquitto_reconnect_async(client_);
    const int systemError = errno;
    if (first) {
      {
        std::lock_guard lock(publishMutex_);
        attempted_ = true;
      }
      first = false;
      // Told once, when Publish takes QoS 1: a retry leaves the reason of the last failure on
      // the status line until the outcome changes.
      SetState(PlantLinkState::Connecting());
    }
    if (result == MOSQ_ERR_SUCCESS) {
      const ConnectionEnd end = RunConnection();
      if (end == ConnectionEnd::Stopped) break;
      if (reachedOnline_ && !takenOver_) lostWhileOnline_ = true;
      if (end == ConnectionEnd::Renewed) {
        if (client_ == nullptr) {
          SetState(PlantLinkState::Refused("libmosquitto could not make a new client"));
          std::unique_lock lock(stopMutex_);
          stopAsked_.wait(lock, [this] { return stopping_; });
          break;
        }
        // A new client: its host is set by a first connect again, at once.
        first = true;
        delay = options_.retryFirst;
        continue;
      }
    } else {
      dropError_ = result;
      dropErrno_ = systemError;
    }
    if (Stopping()) break;
    if (fallBack_) {
      // The broker refused MQTT 5 for want of it: 3.1.1 at once, no refusal told.
      // Under the lock Publish takes: libmosquitto reads both as it queues a message.
      std::lock_guard lock(publishMutex_);
      protocol_ = MQTT_PROTOCOL_V311;
      mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, protocol_);
      // 3.1.1 carries no properties: the will without the token.
      (void)SetWill(client_);
      continue;
    }
    std::chrono::milliseconds wait = delay;
    if (takenOver_) {
      wait = options_.takenOverWait;
      SetState(PlantLinkState::Refused(TakenOverReason(options_.clientId, wait)));
    } else if (!refused_) {
      const std::string tlsDetail = TlsDetail();
      const DropContext context{options_.broker, options_.keepAlive, tlsDetail};
      SetState(PlantLinkState::Away(DropReason(dropError_, dropErrno_, context)));
    }
    if (reachedOnline_) delay = options_.retryFirst;
    if (!WaitBeforeRetry(wait)) break;
    if (takenOver_) {
      // After the wait, a fresh start: the other's token is no proof any more until this side
      // is thrown off again.
      lostWhileOnline_ = false;
      suspicions_ = 0;
    } else {
      delay = std::min(delay * 2, options_.retryMax);
    }
  }
  {
    std::lock_guard lock(publishMutex_);
    online_ = false;
  }
  SetState(PlantLinkState::Off());
}

MqttSession::ConnectionEnd MqttSession::RunConnection() {
  while (true) {
    if (Stopping()) {
      SayGoodbye();
      return ConnectionEnd::Stopped;
    }
    const int result = mosquitto_loop(client_, LOOP_WAIT_MS, 1);
    const int systemError = errno;
    if (result != MOSQ_ERR_SUCCESS) {
      // The disconnect callback has said why when it ran; a connection that failed before it
      // could, says it here.
      if (dropError_ == MOSQ_ERR_SUCCESS) {
        dropError_ = result;
        dropErrno_ = systemError;
      }
      return ConnectionEnd::Ended;
    }
    if (ResendOverdue()) {
      Renew();
      return ConnectionEnd::Renewed;
    }
  }
}

bool MqttSession::ResendOverdue() {
  std::lock_guard lock(publishMutex_);
  if (!resendDeadline_) return false;
  if (resendWaiting_.empty()) {
    resendDeadline_.reset();
    return false;
  }
  return Steady::now() >= *resendDeadline_;
}

void MqttSession::Renew() {
  std::size_t waiting = 0;
  {
    std::lock_guard lock(publishMutex_);
    waiting = resendWaiting_.size();
  }
  SetState(PlantLinkState::Away(std::to_string(waiting) +
                                " messages sent again after the reconnect were not acknowledged "
                                "within " +
                                std::to_string(options_.resendTimeout.count()) +
                                " s (the broker may have lost the session): the session is made "
                                "anew and they are sent again"));
  (void)mosquitto_disconnect(client_);
  mosquitto* old = nullptr;
  {
    std::lock_guard lock(publishMutex_);
    // Publish refuses from here until the new client's first connect: nothing reads client_.
    old = client_;
    client_ = nullptr;
    unacknowledged_.clear();
    unsentQos0_.clear();
    resendWaiting_.clear();
    resendDeadline_.reset();
    refusedTopics_.clear();
    online_ = false;
    attempted_ = false;
  }
  if (old != nullptr) mosquitto_destroy(old);
  // Made as the first was, which succeeded: nothing in it can fail now but memory, and then
  // client_ stays null and Run says so.
  (void)MakeClient();
  if (callbacks_.lost) callbacks_.lost();
}

void MqttSession::SayGoodbye() {
  const auto deadline = Steady::now() + options_.stopGrace;
  const auto inTime = [&] { return Steady::now() < deadline; };
  bool online = false;
  {
    std::lock_guard lock(publishMutex_);
    online = online_;
  }
  if (online && options_.presence) {
    const Presence& presence = *options_.presence;
    PublishResult offline;
    {
      std::lock_guard lock(publishMutex_);
      offline =
          PublishLocked(presence.topic, Bytes(presence.offline), Qos::AtLeastOnce, true, true);
    }
    const auto acknowledged = [&] {
      std::lock_guard lock(publishMutex_);
      return std::none_of(unacknowledged_.begin(), unacknowledged_.end(),
                          [&](const auto& each) { return each.second.id == offline.mid; });
    };
    while (offline && inTime() && !acknowledged()) {
      if (mosquitto_loop(client_, GOODBYE_LOOP_WAIT_MS, 1) != MOSQ_ERR_SUCCESS) break;
    }
  }
  if (mosquitto_disconnect(client_) != MOSQ_ERR_SUCCESS) return;
  // A login the broker has not accepted yet has no session to end: waiting for the goodbye to
  // go out would hold the close for the whole grace when the broker cannot be reached. The
  // broker, should it take the login after all, publishes the last will (`offline`).
  if (!online) return;
  while (inTime() && mosquitto_socket(client_) != -1) {
    if (mosquitto_loop(client_, GOODBYE_LOOP_WAIT_MS, 1) != MOSQ_ERR_SUCCESS) break;
  }
}

void MqttSession::SetState(PlantLinkState state) {
  {
    std::lock_guard lock(stateMutex_);
    if (state_ == state) return;
    state_ = state;
  }
  if (callbacks_.stateChanged) callbacks_.stateChanged(state);
}

PlantLinkState MqttSession::State() const {
  std::lock_guard lock(stateMutex_);
  return state_;
}

std::string MqttSession::TlsDetail() const {
  std::lock_guard lock(logMutex_);
  return tlsDetail_;
}

PublishResult MqttSession::Publish(std::string_view topic, std::span<const std::byte> payload,
                                   Qos qos, bool retained) {
  std::lock_guard lock(publishMutex_);
  return PublishLocked(topic, payload, qos, retained, false);
}

PublishResult MqttSession::Publish(std::string_view topic, std::string_view payload, Qos qos,
                                   bool retained) {
  return Publish(topic, std::as_bytes(std::span(payload.data(), payload.size())), qos, retained);
}

PublishResult MqttSession::PublishLocked(std::string_view topic, std::span<const std::byte> payload,
                                         Qos qos, bool retained, bool own,
                                         const mosquitto_property* properties) {
  const auto refuse = [](std::string why) { return PublishResult{0, std::move(why)}; };
  if (!own && !accepting_) return refuse("the plant link is not running");
  if (!attempted_) return refuse("the plant link has not tried the broker yet");
  const std::string topicText(topic);
  if (mosquitto_pub_topic_check2(topicText.data(), topicText.size()) != MOSQ_ERR_SUCCESS) {
    return refuse("'" + topicText + "' is not a topic a message can be published on");
  }
  if (payload.size() > LARGEST_PAYLOAD) return refuse("the message is larger than MQTT allows");
  if (qos == Qos::AtMostOnce) {
    if (!online_) return refuse("the plant link is not online");
    if (unsentQos0_.size() >= options_.maxUnsentQos0) {
      return refuse("the broker takes no messages: " + std::to_string(unsentQos0_.size()) +
                    " wait to be sent");
    }
  } else if (unacknowledged_.size() >= options_.maxUnacknowledged) {
    return refuse(std::to_string(unacknowledged_.size()) +
                  " messages wait for the broker's acknowledgement");
  }
  int mid = 0;
  const int result =
      mosquitto_publish_v5(client_, &mid, topicText.c_str(), static_cast<int>(payload.size()),
                           payload.data(), static_cast<int>(qos), retained, properties);
  if (qos == Qos::AtLeastOnce) {
    // Offline, libmosquitto answers MOSQ_ERR_NO_CONN but keeps the message and sends it after
    // the next connect, when the broker's acknowledgement is told as for any other.
    if (result == MOSQ_ERR_SUCCESS || result == MOSQ_ERR_NO_CONN) {
      const int id = ++lastId_;
      unacknowledged_[mid] = Pending{id, topicText, own};
      return PublishResult{id, {}};
    }
  } else if (result == MOSQ_ERR_SUCCESS) {
    unsentQos0_.insert(mid);
    return PublishResult{++lastId_, {}};
  }
  return refuse(std::string("libmosquitto refused the message: ") + mosquitto_strerror(result));
}

Status MqttSession::Subscribe(std::string_view topicFilter, Qos qos) {
  const std::string filter(topicFilter);
  if (mosquitto_sub_topic_check2(filter.data(), filter.size()) != MOSQ_ERR_SUCCESS) {
    return Status::Failure("'" + filter + "' is not a topic filter");
  }
  std::lock_guard lock(publishMutex_);
  subscriptions_.push_back({filter, qos});
  // Not online: OnConnect subscribes.
  if (online_) mosquitto_subscribe(client_, nullptr, filter.c_str(), static_cast<int>(qos));
  return Status::Ok();
}

void MqttSession::OnConnect(mosquitto* client, void* self, int code, int,
                            const mosquitto_property*) {
  auto& session = *static_cast<MqttSession*>(self);
  if (code != 0) {
    // A broker of 3.1.1 only answers an MQTT 5 login with its code 1; one of 5 that is told to
    // take no 5 answers 0x84.
    if (session.protocol_ == MQTT_PROTOCOL_V5 && (code == CONNACK_REFUSED_PROTOCOL_VERSION ||
                                                  code == MQTT_RC_UNSUPPORTED_PROTOCOL_VERSION)) {
      session.fallBack_ = true;
      return;
    }
    session.refused_ = true;
    session.SetState(
        PlantLinkState::Refused(RefusalReason(code, session.protocol_ == MQTT_PROTOCOL_V5)));
    return;
  }
  session.reachedOnline_ = true;
  {
    std::lock_guard lock(session.publishMutex_);
    session.online_ = true;
    session.unsentQos0_.clear();
    session.refusedTopics_.clear();
    // What libmosquitto kept through the outage goes out again now; it has resendTimeout to be
    // acknowledged.
    session.resendWaiting_.clear();
    for (const auto& [mid, pending] : session.unacknowledged_) session.resendWaiting_.insert(mid);
    if (session.resendWaiting_.empty()) {
      session.resendDeadline_.reset();
    } else {
      session.resendDeadline_ = Steady::now() + session.options_.resendTimeout;
    }
    for (const Subscription& each : session.subscriptions_) {
      mosquitto_subscribe(client, nullptr, each.filter.c_str(), static_cast<int>(each.qos));
    }
    if (session.options_.presence) {
      const Presence& presence = *session.options_.presence;
      mosquitto_property* mark = nullptr;
      if (session.protocol_ == MQTT_PROTOCOL_V5) {
        // Read back before `online` goes out: the broker sends what it kept first.
        mosquitto_subscribe(client, nullptr, presence.topic.c_str(),
                            static_cast<int>(Qos::AtLeastOnce));
        mosquitto_property_add_string_pair(&mark, MQTT_PROP_USER_PROPERTY, TOKEN_PROPERTY,
                                           session.token_.c_str());
      }
      (void)session.PublishLocked(presence.topic, Bytes(presence.online), Qos::AtLeastOnce, true,
                                  true, mark);
      mosquitto_property_free_all(&mark);
    }
  }
  session.SetState(PlantLinkState::Online());
}

void MqttSession::OnDisconnect(mosquitto*, void* self, int code, const mosquitto_property*) {
  const int systemError = errno;

  auto& session = *static_cast<MqttSession*>(self);
  {
    std::lock_guard lock(session.publishMutex_);
    session.online_ = false;
    // libmosquitto drops the packets still queued when it reconnects; QoS 1 messages it keeps.
    session.unsentQos0_.clear();
  }
  if (code == MQTT_RC_SESSION_TAKEN_OVER) session.takenOver_ = true;
  if (code != MOSQ_ERR_SUCCESS && session.dropError_ == MOSQ_ERR_SUCCESS) {
    session.dropError_ = code;
    session.dropErrno_ = systemError;
  }
}

void MqttSession::OnPublish(mosquitto*, void* self, int mid, int reasonCode,
                            const mosquitto_property*) {
  auto& session = *static_cast<MqttSession*>(self);
  std::optional<Pending> answered;
  std::optional<PlantLinkState> state;
  std::string refusal;
  {
    std::lock_guard lock(session.publishMutex_);
    // QoS 0 is told when written to the socket, QoS 1 when the broker answered it.
    if (session.unsentQos0_.erase(mid) == 1) return;
    const auto found = session.unacknowledged_.find(mid);
    if (found == session.unacknowledged_.end()) return;
    answered = std::move(found->second);
    session.unacknowledged_.erase(found);
    session.resendWaiting_.erase(mid);
    const std::size_t refusedBefore = session.refusedTopics_.size();
    if (reasonCode >= MQTT_RC_UNSPECIFIED) {
      refusal = PublishRefusal(reasonCode, answered->topic);
      session.refusedTopics_[answered->topic] = refusal;
      state = PlantLinkState::OnlineRefusing(refusal);
    } else if (session.refusedTopics_.erase(answered->topic) == 1) {
      state = session.refusedTopics_.empty()
                  ? PlantLinkState::Online()
                  : PlantLinkState::OnlineRefusing(session.refusedTopics_.begin()->second);
    }
    if (!session.online_ || (refusedBefore == 0 && session.refusedTopics_.empty())) state.reset();
  }
  if (state) session.SetState(*state);
  if (answered->own) return;
  if (!refusal.empty()) {
    if (session.callbacks_.refused) session.callbacks_.refused(answered->id, refusal);
  } else if (session.callbacks_.acknowledged) {
    session.callbacks_.acknowledged(answered->id);
  }
}

bool MqttSession::LookAtOwnStatus(const mosquitto_message& message,
                                  const mosquitto_property* properties) {
  if (!options_.presence || options_.presence->topic != message.topic) return false;
  // Only what the broker kept counts, once a connection; later ones are this session's own.
  if (!message.retain || statusLooked_) return true;
  statusLooked_ = true;
  if (!lostWhileOnline_) {
    suspicions_ = 0;
    return true;
  }
  bool another = false;
  char* name = nullptr;
  char* value = nullptr;
  for (const mosquitto_property* at = mosquitto_property_read_string_pair(
           properties, MQTT_PROP_USER_PROPERTY, &name, &value, false);
       at != nullptr;
       at = mosquitto_property_read_string_pair(at, MQTT_PROP_USER_PROPERTY, &name, &value, true)) {
    if (std::string_view(name) == TOKEN_PROPERTY && value != token_) another = true;
    std::free(name);
    std::free(value);
    name = value = nullptr;
  }
  suspicions_ = another ? suspicions_ + 1 : 0;
  if (suspicions_ >= 2) {
    // This connection took the session from another that had taken it from this one: both go
    // their ways until the wait is over.
    takenOver_ = true;
    mosquitto_disconnect(client_);
  }
  return true;
}

void MqttSession::OnMessage(mosquitto*, void* self, const mosquitto_message* message,
                            const mosquitto_property* properties) {
  auto& session = *static_cast<MqttSession*>(self);
  if (session.LookAtOwnStatus(*message, properties)) return;
  if (!session.callbacks_.message) return;
  MqttMessage received;
  received.topic = message->topic;
  received.size = static_cast<std::size_t>(message->payloadlen);
  received.retained = message->retain;
  if (received.size > session.options_.maxPayloadIn) {
    // Told at once, never copied: libmosquitto holds it once, and it goes when this returns.
    received.tooLarge = true;
  } else {
    const auto* bytes = static_cast<const std::byte*>(message->payload);
    received.payload.assign(bytes, bytes + message->payloadlen);
  }
  session.callbacks_.message(received);
}

void MqttSession::OnLog(mosquitto*, void* self, int level, const char* text) {
  if ((level & MOSQ_LOG_ERR) == 0) return;
  const std::string_view line(text);
  if (line.find("OpenSSL") == std::string_view::npos &&
      line.find("TLS") == std::string_view::npos) {
    return;
  }
  // "OpenSSL Error[0]: error:0A000086:SSL routines::certificate verify failed": the words
  // after the last colon are the ones that help.
  const std::size_t colon = line.rfind(':');
  const std::string_view words = colon == std::string_view::npos ? line : line.substr(colon + 1);
  auto& session = *static_cast<MqttSession*>(self);
  std::lock_guard lock(session.logMutex_);
  session.tlsDetail_ = std::string(words);
}

}  // namespace windrel::plant
