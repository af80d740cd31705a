/*
 * Turns libmosquitto and broker codes into sentences an administrator can act on, most of them
 * naming the setting to check. RefusalReason maps each MQTT 5 CONNACK code that has a 3.1.1
 * counterpart onto the 3.1.1 wording by calling itself with mqtt5 false, so both protocols give
 * the same text. DropReason sends errno failures through SystemReason. Where formats the broker's
 * host and port for every message that names it.
 */
#include "MqttReasons.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <netdb.h>

#include <cerrno>
#include <cstring>

namespace windrel::plant {

namespace {

// Shared by codes 4 and 5, so both point at the same two places where the login is set.
constexpr std::string_view PASSWORD_HINT =
    "check PlantUser and the password set with 'windrelctl settings set-password plant'";

// A host holding a colon is taken as IPv6 and bracketed so the port stays readable: host ::1 with
// port 8883 gives [::1]:8883.
std::string Where(const BrokerUrl& broker) {
  const bool ipv6 = broker.host.find(':') != std::string::npos;
  return (ipv6 ? "[" + broker.host + "]" : broker.host) + ":" + std::to_string(broker.port);
}

// systemError is an errno value. 0 is a loss with no errno, which DropReason passes for
// MOSQ_ERR_CONN_LOST.
std::string SystemReason(int systemError, const BrokerUrl& broker) {
  switch (systemError) {
    case ECONNREFUSED:
      return "connection refused by " + Where(broker) +
             ": no broker listens there (check PlantBroker and that the broker runs)";
    case ETIMEDOUT:
      return "no answer from " + Where(broker) + " (a firewall, or the broker's machine is down)";
    case EHOSTUNREACH:
    case ENETUNREACH:
      return "no route to " + Where(broker) + " (check the network cable and settings)";
    case ECONNRESET:
    case EPIPE:
      return "connection to " + Where(broker) + " lost (the broker closed it)";
    case 0:
      return "connection to " + Where(broker) + " lost";
    default:
      return "connection to " + Where(broker) + " failed: " + std::strerror(systemError);
  }
}

}  // namespace

// MQTT 5 codes with a 3.1.1 equivalent recurse with that code. For example,
// MQTT_RC_BAD_USERNAME_OR_PASSWORD becomes 4 and gets the password hint, and server-unavailable
// and server-busy both become 3.
std::string RefusalReason(int connackCode, bool mqtt5) {
  if (mqtt5) {
    switch (connackCode) {
      case MQTT_RC_CLIENTID_NOT_VALID:
        return RefusalReason(2, false);
      case MQTT_RC_SERVER_UNAVAILABLE:
      case MQTT_RC_SERVER_BUSY:
        return RefusalReason(3, false);
      case MQTT_RC_BAD_USERNAME_OR_PASSWORD:
        return RefusalReason(4, false);
      case MQTT_RC_NOT_AUTHORIZED:
        return RefusalReason(5, false);
      case MQTT_RC_BANNED:
        return "the broker has banned this station (its administrator can lift it)";
      default:
        return "the broker refused the login: " + std::string(mosquitto_reason_string(connackCode));
    }
  }
  switch (connackCode) {
    case 1:
      return "the broker speaks neither MQTT 5 nor 3.1.1";
    case 2:
      return "the broker refused the station id as client id (check PlantStationId)";
    case 3:
      return "the broker is unavailable just now (it said so; it is tried again)";
    case 4:
      return "bad user name or password: " + std::string(PASSWORD_HINT);
    case 5:
      return "not authorised: the broker refused this login (" + std::string(PASSWORD_HINT) +
             ", and the broker's access list)";
    default:
      // Any 3.1.1 code outside 1 to 5 is reported by its number alone.
      return "the broker refused the login with code " + std::to_string(connackCode);
  }
}

std::string PublishRefusal(int reasonCode, std::string_view topic) {
  const std::string on(topic);
  switch (reasonCode) {
    case MQTT_RC_NOT_AUTHORIZED:
      return "not authorised for " + on;
    case MQTT_RC_QUOTA_EXCEEDED:
      return "the broker's quota is exceeded for " + on;
    case MQTT_RC_PACKET_TOO_LARGE:
      return "a message too large for the broker on " + on;
    default:
      return "the broker refused a message on " + on + ": " + mosquitto_reason_string(reasonCode);
  }
}

// A wait of a minute or more is told in whole minutes, truncated: 90000 ms gives "1 min". A
// shorter wait is told in whole seconds, so 59999 ms gives "59 s".
std::string TakenOverReason(std::string_view clientId, std::chrono::milliseconds wait) {
  const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(wait).count();
  const std::string when =
      minutes >= 1 ? std::to_string(minutes) + " min" : std::to_string(wait.count() / 1000) + " s";
  return "another connection with the client id " + std::string(clientId) +
         " took the session over: two stations with one PlantStationId? Give each its own; "
         "tried again in " +
         when;
}

std::string DropReason(int mosquittoError, int systemError, const DropContext& context) {
  // Reason codes of 0x80 and up are taken as the broker's own DISCONNECT. Lower values go to the
  // libmosquitto switch below.
  if (mosquittoError >= MQTT_RC_UNSPECIFIED) {
    // The broker's own DISCONNECT (MQTT 5), with its reason.
    if (mosquittoError == MQTT_RC_SERVER_SHUTTING_DOWN) {
      return "connection to " + Where(context.broker) + " ended: the broker is shutting down";
    }
    return "connection to " + Where(context.broker) +
           " ended by the broker: " + mosquitto_reason_string(mosquittoError);
  }
  switch (mosquittoError) {
    // Here systemError is read as a getaddrinfo code for gai_strerror, not as an errno.
    case MOSQ_ERR_EAI:
      return "the name '" + context.broker.host +
             "' could not be resolved: " + gai_strerror(systemError) +
             " (check PlantBroker and DNS)";
    case MOSQ_ERR_TLS:
    // Both TLS codes give one text that assumes an untrusted certificate. OpenSSL's last words are
    // appended only when some were recorded.
    case MOSQ_ERR_TLS_HANDSHAKE: {
      std::string reason =
          "TLS: the broker's certificate is not trusted (check PlantCaFile, and that the "
          "broker's certificate names the host of PlantBroker)";
      if (!context.tlsDetail.empty()) reason += "; OpenSSL says: " + std::string(context.tlsDetail);
      return reason;
    }
    case MOSQ_ERR_KEEPALIVE:
      // keepAlive counts whole seconds, so 60 s reads "within 60 s".
      return "the broker at " + Where(context.broker) + " did not answer within " +
             std::to_string(context.keepAlive.count()) + " s";
    case MOSQ_ERR_CONN_LOST:
      return SystemReason(0, context.broker);
    case MOSQ_ERR_PROTOCOL:
    case MOSQ_ERR_MALFORMED_PACKET:
      return "what answered at " + Where(context.broker) + " does not speak MQTT";
    case MOSQ_ERR_ERRNO:
      return SystemReason(systemError, context.broker);
    default:
      return "connection to " + Where(context.broker) +
             " ended: " + mosquitto_strerror(mosquittoError);
  }
}

}  // namespace windrel::plant
