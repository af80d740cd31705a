// The plant broker's address as the administrator writes it in PlantBroker:
// mqtt://host[:port] or mqtts://host[:port] (TLS), an IPv6 address in brackets. The user and the
// password never go in it: they have settings of their own, and the password a key of its own.
#pragma once

#include <string>
#include <string_view>

#include "Status.h"

namespace windrel::plant {

inline constexpr int MQTT_DEFAULT_PORT = 1883;
inline constexpr int MQTTS_DEFAULT_PORT = 8883;

struct BrokerUrl {
  std::string host;  // a name, or an address (IPv6 without its brackets)
  int port = MQTT_DEFAULT_PORT;
  bool tls = false;

  // The address written out again, with its port: "mqtts://[::1]:8883".
  std::string Text() const;
};

// Fills `url` from `text`, or leaves it alone and says what is wrong with the text. A reason
// never repeats the text whole, nor a credential, a port that is not a number, or what follows
// the host, so that a password typed into it by mistake is not shown or logged.
Status ParseBrokerUrl(std::string_view text, BrokerUrl& url);

}  // namespace windrel::plant
