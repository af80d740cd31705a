// One connection to the plant's MQTT broker (MQTT 5 on libmosquitto, or 3.1.1 with a broker
// that speaks no 5), run by a network thread of its own, so that no publish, connect or outage
// ever waits on the caller's thread. MQTT 5 is spoken for what 3.1.1 cannot say: that the broker
// refused a message (its access list), and that another connection took the session over.
//
// The thread connects, reconnects after any failure with a back-off that doubles up to
// `retryMax`, and tells each change of the link's state with its reason. It drives libmosquitto
// itself (mosquitto_loop) rather than through mosquitto_loop_start, for three reasons:
// libmosquitto's own thread retries a failed connect without telling why, so the status line
// could not say why the broker stays away; after a TLS failure (an untrusted certificate) or a
// failed name lookup it ends for good and calls no callback at all (seen with 2.0.11), so the
// link would say "connecting" forever and never reach a broker whose certificate was fixed; and
// mosquitto_connect_async looks the host's name up on the calling thread, which may wait for
// DNS for many seconds.
//
// Two stations with one station id take the session from each other at the broker, each time
// the other reconnects. A broker may say so (MQTT 5 DISCONNECT 0x8E, "session taken over");
// mosquitto 2.0 only closes the connection, and publishes the last will of the one it closed.
// So the session marks its `online` and its last will with a token of its own (an MQTT 5 user
// property) and reads its status topic back at each connect. A connection lost while online,
// and then another token on the status the broker kept, twice in a row, means another
// connection with this client id comes and goes (once may be a broker's old saved state). Either
// way the session tells it and waits `takenOverWait` before it tries again, so that the two do
// not fight.
//
// Every callback runs on the network thread. A callback may call Publish and Subscribe, never
// Stop or the destructor.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "BrokerUrl.h"
#include "PlantLinkState.h"
#include "Status.h"

struct mosquitto;
struct mosquitto_message;
struct mqtt5__property;

namespace windrel::plant {

enum class Qos { AtMostOnce = 0, AtLeastOnce = 1 };

// The station's presence: `online` is published retained (QoS 1) on every connect, `offline` is
// the last will the broker publishes when the connection dies without a goodbye, and is
// published by Stop before it disconnects, so the retained value is always the truth.
struct Presence {
  std::string topic;
  std::string online = "online";
  std::string offline = "offline";
};

struct SessionOptions {
  BrokerUrl broker;
  std::string clientId;
  std::string user;      // empty: no login
  std::string password;  // never logged or shown
  // For mqtts: the CA that signed the broker's certificate (PEM). Empty: the CAs of `caFolder`.
  // The broker's certificate must name the host of the URL either way.
  std::string caFile;
  std::string caFolder = "/etc/ssl/certs";  // the system's trusted CAs, by their hashed names
  std::chrono::seconds keepAlive{30};       // libmosquitto takes 5 s at least; also how long a
                                            // broker that accepts and never answers is waited for
  std::optional<Presence> presence;
  std::chrono::milliseconds retryFirst{1000};
  std::chrono::milliseconds retryMax{30000};
  // QoS 0 messages handed to libmosquitto but not yet written to the socket. A broker that stops
  // reading leaves them in memory (see Publish); beyond this many, QoS 0 is refused.
  std::size_t maxUnsentQos0 = 64;
  // QoS 1 messages not yet acknowledged by the broker, kept by libmosquitto across an outage.
  std::size_t maxUnacknowledged = 1000;
  // How long Stop waits for the `offline` acknowledgement and the goodbye to go out.
  std::chrono::milliseconds stopGrace{2000};
  // What libmosquitto kept through an outage is sent again after the reconnect. A broker that
  // lost the session (restarted without persistence) may never acknowledge it: when any of it
  // is still unacknowledged this long after the reconnect, the session is made anew (a new
  // client, nothing kept), and SessionCallbacks::lost tells that it is gone.
  std::chrono::seconds resendTimeout{30};
  // After the broker handed this session to another connection with the same client id (two
  // stations with one station id), the first attempt to connect again waits this long, so that
  // the two do not throw each other off in a loop.
  std::chrono::milliseconds takenOverWait{300000};
  // A message in larger than this is told by its topic and size alone (MqttMessage::tooLarge).
  std::size_t maxPayloadIn = std::numeric_limits<std::size_t>::max();
};

struct MqttMessage {
  std::string topic;
  std::vector<std::byte> payload;  // empty when tooLarge
  bool retained = false;
  std::size_t size = 0;   // the payload's size as it came
  bool tooLarge = false;  // larger than SessionOptions::maxPayloadIn: not copied
};

struct SessionCallbacks {
  std::function<void(const PlantLinkState& state)> stateChanged;
  // The broker acknowledged the QoS 1 message Publish returned `mid` for.
  std::function<void(int mid)> acknowledged;
  std::function<void(const MqttMessage& message)> message;
  // The broker answered the QoS 1 message `mid` with a refusal (MQTT 5: a PUBACK reason code of
  // 0x80 or more, as for a topic its access list denies): it was not delivered and will not be.
  // `reason` is in words, with the topic ("not authorised for windrel/S/coil").
  std::function<void(int mid, const std::string& reason)> refused;
  // The session was made anew (see resendTimeout): every QoS 1 message accepted before and not
  // yet acknowledged or refused is gone, and none of them will be told. Told before any message
  // is accepted again.
  std::function<void()> lost;
};

struct PublishResult {
  int mid = 0;          // the session's message id, when accepted; never used twice
  std::string refusal;  // why not, when refused

  explicit operator bool() const { return refusal.empty(); }
};

class MqttSession {
 public:
  MqttSession(SessionOptions options, SessionCallbacks callbacks);
  MqttSession(const MqttSession&) = delete;
  MqttSession& operator=(const MqttSession&) = delete;
  ~MqttSession();

  // Checks the options and starts the network thread, which connects; returns at once. The
  // state stays Off until the first attempt is under way (its host name looked up), and is
  // Refused with the reason when the options are refused. A session starts once.
  Status Start();
  // Online: publishes `offline` (when there is a presence), disconnects and joins the thread,
  // within about `stopGrace`. Not online: joins the thread as soon as it sees the stop (within
  // a pass of its loop), or only after a name lookup it waits for.
  void Stop();

  // Hands a message to the network thread; returns at once, never waiting for the socket.
  // QoS 0 is refused while the link is not online. QoS 1 is accepted from the first attempt to
  // connect on (the state Connecting), online or not: libmosquitto keeps it and sends it (again)
  // after each reconnect until the broker acknowledges it.
  //
  // libmosquitto never writes on the caller's thread here: with the session marked threaded it
  // only appends the packet to its queue and wakes the network thread. A broker that stops
  // reading fills the socket, the network thread then writes nothing more, and the queue grows
  // in memory; the caps above keep it bounded.
  PublishResult Publish(std::string_view topic, std::span<const std::byte> payload, Qos qos,
                        bool retained);
  PublishResult Publish(std::string_view topic, std::string_view payload, Qos qos, bool retained);

  // Subscribes now when online, and again after every reconnect (the session is clean).
  Status Subscribe(std::string_view topicFilter, Qos qos);

  PlantLinkState State() const;

 private:
  struct Subscription {
    std::string filter;
    Qos qos;
  };
  // A QoS 1 message handed to libmosquitto and not yet answered by the broker.
  struct Pending {
    int id = 0;
    std::string topic;
    bool own = false;  // the presence's, not told to the caller
  };
  enum class ConnectionEnd { Stopped, Ended, Renewed };

  Status Configure();
  // Makes and sets up libmosquitto's client; under publishMutex_ once the thread runs.
  Status MakeClient();
  Status SetUpClient(mosquitto* client);
  // The last will (`offline`), with this session's token when MQTT 5 is spoken.
  Status SetWill(mosquitto* client);
  void Run();
  // Runs libmosquitto's loop for one connection.
  ConnectionEnd RunConnection();
  // True when what was kept through an outage waited longer than resendTimeout.
  bool ResendOverdue();
  // A new client in place of the old, with nothing kept; tells `lost`.
  void Renew();
  void SayGoodbye();
  // Waits before the next attempt; false when Stop was asked meanwhile.
  bool WaitBeforeRetry(std::chrono::milliseconds delay);
  bool Stopping() const;
  void SetState(PlantLinkState state);
  PublishResult PublishLocked(std::string_view topic, std::span<const std::byte> payload, Qos qos,
                              bool retained, bool own,
                              const struct mqtt5__property* properties = nullptr);
  // The station's own status topic, read back at a connect; true when it was.
  bool LookAtOwnStatus(const mosquitto_message& message, const struct mqtt5__property* properties);
  std::string TlsDetail() const;

  // libmosquitto's callbacks, on the network thread.
  static void OnConnect(mosquitto* client, void* self, int code, int flags,
                        const struct mqtt5__property* properties);
  static void OnDisconnect(mosquitto* client, void* self, int code,
                           const struct mqtt5__property* properties);
  static void OnPublish(mosquitto* client, void* self, int mid, int reasonCode,
                        const struct mqtt5__property* properties);
  static void OnMessage(mosquitto* client, void* self, const mosquitto_message* message,
                        const struct mqtt5__property* properties);
  static void OnLog(mosquitto* client, void* self, int level, const char* text);

  const SessionOptions options_;
  const SessionCallbacks callbacks_;
  mosquitto* client_ = nullptr;
  std::thread thread_;

  mutable std::mutex stateMutex_;
  PlantLinkState state_;

  // Held across mosquitto_publish, so that the acknowledgement of a message, which the network
  // thread may see before mosquitto_publish returns its id, finds the id recorded.
  std::mutex publishMutex_;
  bool accepting_ = false;  // between Start and Stop
  bool attempted_ = false;  // the first connect was made; libmosquitto's host is set
  bool online_ = false;
  int lastId_ = 0;                         // the session's message ids, across new clients
  std::set<int> unsentQos0_;               // by libmosquitto's message id
  std::map<int, Pending> unacknowledged_;  // by libmosquitto's message id
  // What was kept through the last outage and is still unacknowledged, and until when it may be.
  std::set<int> resendWaiting_;
  std::optional<std::chrono::steady_clock::time_point> resendDeadline_;
  // The topics the broker refused a message on, with the refusal, until one is acknowledged.
  std::map<std::string, std::string> refusedTopics_;
  std::vector<Subscription> subscriptions_;

  mutable std::mutex stopMutex_;
  std::condition_variable stopAsked_;
  bool stopping_ = false;

  // Written and read on the network thread only, except tlsDetail_, which libmosquitto may log
  // from a caller's thread too.
  bool refused_ = false;
  bool reachedOnline_ = false;
  bool takenOver_ = false;        // another connection took the session over
  bool lostWhileOnline_ = false;  // the last connection ended, not by this side, while online
  bool statusLooked_ = false;     // this connection read the retained status back
  int suspicions_ = 0;            // connects in a row that found another token after a loss
  const std::string token_;       // this session's mark on its `online`
  bool fallBack_ = false;         // the broker speaks no MQTT 5: 3.1.1 from the next attempt on
  int protocol_ = 0;              // the MQTT version spoken
  int dropError_ = 0;
  int dropErrno_ = 0;
  mutable std::mutex logMutex_;
  std::string tlsDetail_;
};

}  // namespace windrel::plant
