// A station taken out of service leaves what the broker keeps of it: its retained `status`
// (`offline`, or `online` when it died without a goodbye the broker saw) and its last `state`,
// which an overview screen goes on showing. Retiring a station id clears both, with empty
// retained messages, as MQTT clears a retained message.
#pragma once

#include <chrono>
#include <string>

#include "BrokerUrl.h"
#include "Status.h"

namespace windrel::plant {

struct RetireOptions {
  BrokerUrl broker;
  std::string user;
  std::string password;
  std::string caFile;
  std::string stationId;  // the id retired: its windrel/<id>/status and windrel/<id>/state
  // The client id this connection logs in with: never a station's own, whose session it would
  // take over.
  std::string clientId;
  std::chrono::milliseconds patience{30000};  // for the broker to take the login and both
};

// Connects, clears both retained messages and waits until the broker acknowledged them. Fails
// with the reason when the id is no station id, the broker cannot be reached or refuses the
// login within the patience, or refuses a message (its access list).
Status RetireStation(const RetireOptions& options);

}  // namespace windrel::plant
