// Sessions for tests: short keepalive and retries, so that outages and refusals show quickly.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "BrokerUrl.h"
#include "MqttSession.h"

namespace windrel::plant::testing {

inline SessionOptions TestSessionOptions(const std::string& url, const std::string& clientId) {
  SessionOptions options;
  const Status parsed = ParseBrokerUrl(url, options.broker);
  EXPECT_TRUE(parsed) << parsed.Reason();
  options.clientId = clientId;
  options.keepAlive = std::chrono::seconds(5);
  options.retryFirst = std::chrono::milliseconds(100);
  options.retryMax = std::chrono::milliseconds(400);
  return options;
}

inline std::string Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos ? "" : "'" + part + "' is not in '" + text + "'";
}

}  // namespace windrel::plant::testing
