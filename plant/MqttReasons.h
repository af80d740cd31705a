// What the broker or the network said, in words an administrator can act on: the refusal codes
// of a CONNACK (MQTT 3.1.1 and 5), a PUBACK's refusal (MQTT 5), and why an attempt failed or a
// connection ended.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "BrokerUrl.h"

namespace windrel::plant {

// The code of a CONNACK that refused the login: 1 to 5 for MQTT 3.1.1, a reason code of 0x80 or
// more for MQTT 5 (`mqtt5`).
std::string RefusalReason(int connackCode, bool mqtt5);

// A PUBACK's reason code of 0x80 or more for a message on `topic`: "not authorised for
// windrel/S/coil".
std::string PublishRefusal(int reasonCode, std::string_view topic);

// The broker handed the session of `clientId` to another connection; tried again after `wait`.
std::string TakenOverReason(std::string_view clientId, std::chrono::milliseconds wait);

// Why an attempt or a connection ended: `mosquittoError` is libmosquitto's code, or the reason
// code (0x80 or more) of the broker's MQTT 5 DISCONNECT; `systemError` the errno that came with
// it, `tlsDetail` what OpenSSL reported last (may be empty).
struct DropContext {
  const BrokerUrl& broker;
  std::chrono::seconds keepAlive;
  std::string_view tlsDetail;
};
std::string DropReason(int mosquittoError, int systemError, const DropContext& context);

}  // namespace windrel::plant
