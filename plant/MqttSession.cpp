#include "MqttSession.h"

#include <mosquitto.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "MqttReasons.h"

namespace windrel::plant {

namespace {

std::span<const std::byte> Bytes(const std::string& text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// How long one pass of libmosquitto's loop waits for the socket; it bounds how soon the
// network thread sees Stop.
constexpr int LOOP_WAIT_MS = 100;
constexpr int GOODBYE_LOOP_WAIT_MS = 20;
constexpr std::size_t MQTT_MAX_PAYLOAD = 268435455;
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

}  // namespace

MqttSession::MqttSession(SessionOptions options, SessionCallbacks callbacks)
    : options_(std::move(options)), callbacks_(std::move(callbacks)) {}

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
  client_ = mosquitto_new(options_.clientId.c_str(), true, this);
  if (client_ == nullptr) return Status::Failure("libmosquitto could not make a client");
  mosquitto_int_option(client_, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
  // Publish and Subscribe then only queue and wake the network thread (see Publish).
  mosquitto_threaded_set(client_, true);
  mosquitto_connect_callback_set(client_, &MqttSession::OnConnect);
  mosquitto_disconnect_callback_set(client_, &MqttSession::OnDisconnect);
  mosquitto_publish_callback_set(client_, &MqttSession::OnPublish);
  mosquitto_message_callback_set(client_, &MqttSession::OnMessage);
  mosquitto_log_callback_set(client_, &MqttSession::OnLog);

  if (!options_.user.empty()) {
    const char* password = options_.password.empty() ? nullptr : options_.password.c_str();
    if (mosquitto_username_pw_set(client_, options_.user.c_str(), password) != MOSQ_ERR_SUCCESS) {
      return Status::Failure("libmosquitto refused the user name");
    }
  }
  if (options_.presence) {
    const Presence& presence = *options_.presence;
    if (mosquitto_pub_topic_check(presence.topic.c_str()) != MOSQ_ERR_SUCCESS) {
      return Status::Failure("the status topic '" + presence.topic + "' is not a valid topic");
    }
    if (mosquitto_will_set(client_, presence.topic.c_str(),
                           static_cast<int>(presence.offline.size()), presence.offline.data(),
                           static_cast<int>(Qos::AtLeastOnce), true) != MOSQ_ERR_SUCCESS) {
      return Status::Failure("libmosquitto refused the last will on '" + presence.topic + "'");
    }
  }
  if (options_.broker.tls) {
    const char* caFile = options_.caFile.empty() ? nullptr : options_.caFile.c_str();
    if (caFile == nullptr) mosquitto_int_option(client_, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
    if (mosquitto_tls_set(client_, caFile, nullptr, nullptr, nullptr, nullptr) !=
        MOSQ_ERR_SUCCESS) {
      return Status::Failure("TLS: libmosquitto refused the CA file '" + options_.caFile +
                             "' (check PlantCaFile)");
    }
    // 1 is SSL_VERIFY_PEER: the broker's certificate must chain to the CA, and its name is
    // checked against the host unless tls_insecure is set, which it never is.
    mosquitto_tls_opts_set(client_, 1, nullptr, nullptr);
    mosquitto_tls_insecure_set(client_, false);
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
      if (!RunConnection()) break;
    } else {
      dropError_ = result;
      dropErrno_ = systemError;
    }
    if (Stopping()) break;
    if (!refused_) {
      const std::string tlsDetail = TlsDetail();
      const DropContext context{options_.broker, options_.keepAlive, tlsDetail};
      SetState(PlantLinkState::Away(DropReason(dropError_, dropErrno_, context)));
    }
    if (reachedOnline_) delay = options_.retryFirst;
    if (!WaitBeforeRetry(delay)) break;
    delay = std::min(delay * 2, options_.retryMax);
  }
  {
    std::lock_guard lock(publishMutex_);
    online_ = false;
  }
  SetState(PlantLinkState::Off());
}

bool MqttSession::RunConnection() {
  while (true) {
    if (Stopping()) {
      SayGoodbye();
      return false;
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
      return true;
    }
  }
}

void MqttSession::SayGoodbye() {
  const auto deadline = std::chrono::steady_clock::now() + options_.stopGrace;
  const auto inTime = [&] { return std::chrono::steady_clock::now() < deadline; };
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
      return unacknowledged_.count(offline.mid) == 0;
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
                                         Qos qos, bool retained, bool own) {
  const auto refuse = [](std::string why) { return PublishResult{0, std::move(why)}; };
  if (!own && !accepting_) return refuse("the plant link is not running");
  if (!attempted_) return refuse("the plant link has not tried the broker yet");
  const std::string topicText(topic);
  if (mosquitto_pub_topic_check2(topicText.data(), topicText.size()) != MOSQ_ERR_SUCCESS) {
    return refuse("'" + topicText + "' is not a topic a message can be published on");
  }
  if (payload.size() > MQTT_MAX_PAYLOAD) return refuse("the message is larger than MQTT allows");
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
      mosquitto_publish(client_, &mid, topicText.c_str(), static_cast<int>(payload.size()),
                        payload.data(), static_cast<int>(qos), retained);
  if (qos == Qos::AtLeastOnce) {
    // Offline, libmosquitto answers MOSQ_ERR_NO_CONN but keeps the message and sends it after
    // the next connect, when the broker's acknowledgement is told as for any other.
    if (result == MOSQ_ERR_SUCCESS || result == MOSQ_ERR_NO_CONN) {
      unacknowledged_.insert(mid);
      if (own) ownMessages_.insert(mid);
      return PublishResult{mid, {}};
    }
  } else if (result == MOSQ_ERR_SUCCESS) {
    unsentQos0_.insert(mid);
    return PublishResult{mid, {}};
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

void MqttSession::OnConnect(mosquitto* client, void* self, int code) {
  auto& session = *static_cast<MqttSession*>(self);
  if (code != 0) {
    session.refused_ = true;
    session.SetState(PlantLinkState::Refused(RefusalReason(code)));
    return;
  }
  session.reachedOnline_ = true;
  {
    std::lock_guard lock(session.publishMutex_);
    session.online_ = true;
    session.unsentQos0_.clear();
    for (const Subscription& each : session.subscriptions_) {
      mosquitto_subscribe(client, nullptr, each.filter.c_str(), static_cast<int>(each.qos));
    }
    if (session.options_.presence) {
      const Presence& presence = *session.options_.presence;
      (void)session.PublishLocked(presence.topic, Bytes(presence.online), Qos::AtLeastOnce, true,
                                  true);
    }
  }
  session.SetState(PlantLinkState::Online());
}

void MqttSession::OnDisconnect(mosquitto*, void* self, int code) {
  const int systemError = errno;
  auto& session = *static_cast<MqttSession*>(self);
  {
    std::lock_guard lock(session.publishMutex_);
    session.online_ = false;
    // libmosquitto drops the packets still queued when it reconnects; QoS 1 messages it keeps.
    session.unsentQos0_.clear();
  }
  if (code != MOSQ_ERR_SUCCESS && session.dropError_ == MOSQ_ERR_SUCCESS) {
    session.dropError_ = code;
    session.dropErrno_ = systemError;
  }
}

void MqttSession::OnPublish(mosquitto*, void* self, int mid) {
  auto& session = *static_cast<MqttSession*>(self);
  bool tell = false;
  {
    std::lock_guard lock(session.publishMutex_);
    // QoS 0 is told when written to the socket, QoS 1 when the broker acknowledged it.
    if (session.unsentQos0_.erase(mid) == 0 && session.unacknowledged_.erase(mid) == 1) {
      tell = session.ownMessages_.erase(mid) == 0;
    }
  }
  if (tell && session.callbacks_.acknowledged) session.callbacks_.acknowledged(mid);
}

void MqttSession::OnMessage(mosquitto*, void* self, const mosquitto_message* message) {
  auto& session = *static_cast<MqttSession*>(self);
  if (!session.callbacks_.message) return;
  MqttMessage received;
  received.topic = message->topic;
  const auto* bytes = static_cast<const std::byte*>(message->payload);
  received.payload.assign(bytes, bytes + message->payloadlen);
  received.retained = message->retain;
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
