// What the broker or the network said, in words an administrator can act on: the refusal codes
// of an MQTT 3.1.1 CONNACK, and why an attempt failed or a connection ended.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "BrokerUrl.h"

namespace windrel::plant {

// The return code of a CONNACK that refused the login (1 to 5).
std::string RefusalReason(int connackCode);

// Why an attempt or a connection ended: `mosquittoError` is libmosquitto's code, `systemError`
// the errno that came with it, `tlsDetail` what OpenSSL reported last (may be empty).
struct DropContext {
  const BrokerUrl& broker;
  std::chrono::seconds keepAlive;
  std::string_view tlsDetail;
};
std::string DropReason(int mosquittoError, int systemError, const DropContext& context);

}  // namespace windrel::plant
