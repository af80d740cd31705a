/*
 * Parses a broker URL into TLS or not, a host and a port, taking the port from the scheme unless
 * one is given. The authority is checked for '@' before anything else is looked at, so no message
 * ever quotes user information. The scheme is matched without regard to case, a path, query or
 * fragment is refused, and the host is checked either as a bracketed IPv6 address or as a DNS name
 * or IPv4 address. Text rebuilds the URL with the port always written out.
 */
#include "BrokerUrl.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

namespace windrel::plant {

namespace {

constexpr std::string_view PASSWORD_ADVICE =
    "a user name or password does not go in the broker URL: set the user in PlantUser and the "
    "password with 'windrelctl settings set-password plant'";
constexpr std::size_t HOST_NAME_MAX_LENGTH = 253;
constexpr std::size_t LABEL_MAX_LENGTH = 63;

std::string_view Trimmed(std::string_view text) {
  const auto space = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool IsDigits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(),
                                      [](unsigned char c) { return std::isdigit(c) != 0; });
}

Status ParsePort(std::string_view text, int& port) {
  if (text.empty()) return Status::Failure("the port after ':' is missing");
  // Not repeated: a password typed where the port goes must not be shown or logged.
  if (!IsDigits(text)) return Status::Failure("the port after ':' is not a number");
  // The length test short-circuits, so stoi only ever sees up to five digits and cannot overflow:
  // "70000" and "0" are out of range, "123456" is refused by its length, and "01883" gives 1883.
  if (text.size() > 5 || std::stoi(std::string(text)) < 1 || std::stoi(std::string(text)) > 65535) {
    return Status::Failure("the port " + std::string(text) + " is out of range (1 to 65535)");
  }
  port = std::stoi(std::string(text));
  return Status::Ok();
}

// A name as DNS has it: labels of letters, digits, '-' (and '_', which plants' own name servers
// often allow), joined by dots; or a dotted IPv4 address.
Status CheckHostName(std::string_view host) {
  const std::string shown = "'" + std::string(host) + "'";
  if (host.size() > HOST_NAME_MAX_LENGTH) {
    return Status::Failure("the host name is longer than 253 characters");
  }
  // Text made only of digits and dots must be a valid IPv4 address, so "1.2.3" is refused as an
  // address and not accepted as a name.
  const bool dottedNumbers = std::all_of(
      host.begin(), host.end(), [](unsigned char c) { return std::isdigit(c) != 0 || c == '.'; });
  if (dottedNumbers) {
    in_addr address{};
    if (inet_pton(AF_INET, std::string(host).c_str(), &address) != 1) {
      return Status::Failure("the host " + shown + " is not a valid IPv4 address");
    }
    return Status::Ok();
  }
  std::size_t labelStart = 0;
  // The loop runs one past the end so that the last label is closed as if a dot followed it.
  // "plc-1.local" passes; "a..b" has an empty part.
  for (std::size_t i = 0; i <= host.size(); ++i) {
    if (i == host.size() || host[i] == '.') {
      const std::size_t length = i - labelStart;
      if (length == 0) return Status::Failure("the host " + shown + " has an empty part");
      if (length > LABEL_MAX_LENGTH) {
        return Status::Failure("a part of the host " + shown + " is longer than 63 characters");
      }
      if (host[labelStart] == '-' || host[i - 1] == '-') {
        return Status::Failure("a part of the host " + shown + " begins or ends with '-'");
      }
      labelStart = i + 1;
      continue;
    }
    const unsigned char c = static_cast<unsigned char>(host[i]);
    if (std::isalnum(c) == 0 && c != '-' && c != '_') {
      return Status::Failure("the host " + shown + " has a character a host name cannot have");
    }
  }
  return Status::Ok();
}

}  // namespace

std::string BrokerUrl::Text() const {
  const bool ipv6 = host.find(':') != std::string::npos;
  return std::string(tls ? "mqtts://" : "mqtt://") + (ipv6 ? "[" + host + "]" : host) + ":" +
         std::to_string(port);
}

Status ParseBrokerUrl(std::string_view text, BrokerUrl& url) {
  text = Trimmed(text);
  if (text.empty()) return Status::Failure("no broker URL given");

  const std::size_t schemeEnd = text.find("://");
  // Before anything else is looked at, so that no reason below quotes a password.
  const std::size_t authorityStart = schemeEnd == std::string_view::npos ? 0 : schemeEnd + 3;
  const std::size_t authorityEnd = text.find_first_of("/?#", authorityStart);
  const std::string_view authority = text.substr(
      authorityStart, authorityEnd == std::string_view::npos ? std::string_view::npos
                                                             : authorityEnd - authorityStart);
  if (authority.find('@') != std::string_view::npos) {
    return Status::Failure(std::string(PASSWORD_ADVICE));
  }

  if (schemeEnd == std::string_view::npos) {
    return Status::Failure("the URL must begin with mqtt:// or mqtts://");
  }
  const std::string scheme = Lower(text.substr(0, schemeEnd));
  BrokerUrl parsed;
  if (scheme == "mqtt") {
    parsed.tls = false;
    parsed.port = MQTT_DEFAULT_PORT;
  } else if (scheme == "mqtts") {
    parsed.tls = true;
    parsed.port = MQTTS_DEFAULT_PORT;
  } else {
    return Status::Failure("the scheme '" + std::string(text.substr(0, schemeEnd)) +
                           "' is not one the station speaks: use mqtt:// or mqtts://");
  }

  if (authorityEnd != std::string_view::npos) {
    const std::string_view rest = text.substr(authorityEnd);
    // A lone trailing slash is how many tools write a server's address; it means nothing more.
    // What follows the host is never repeated: a query is where a password is put by mistake.
    if (rest != "/") {
      const char* what = rest.front() == '?'   ? "a query ('?...')"
                         : rest.front() == '#' ? "a fragment ('#...')"
                                               : "a path";
      return Status::Failure(std::string(what) +
                             " after the host is not used: give only mqtt://host[:port]");
    }
  }
  if (authority.empty()) return Status::Failure("the host is missing");

  std::string_view host;
  std::string_view portText;
  bool hasPort = false;
  // "[::1]:1883" gives the host "::1" and the port text "1883"; anything after ']' other than ':'
  // and a port is refused.
  if (authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) {
      return Status::Failure("the IPv6 address has no closing ']'");
    }
    host = authority.substr(1, close - 1);
    const std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') {
        return Status::Failure("only ':' and a port may follow the IPv6 address");
      }
      hasPort = true;
      portText = after.substr(1);
    }
    if (host.empty()) return Status::Failure("the host is missing");
    in6_addr address{};
    if (inet_pton(AF_INET6, std::string(host).c_str(), &address) != 1) {
      return Status::Failure("'" + std::string(host) + "' is not a valid IPv6 address");
    }
  } else {
    const std::size_t colon = authority.find(':');
    // A second colon outside brackets can only come from an IPv6 address written without them.
    if (colon != std::string_view::npos &&
        authority.find(':', colon + 1) != std::string_view::npos) {
      return Status::Failure("an IPv6 address goes in brackets, as in mqtt://[::1]:1883");
    }
    host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      hasPort = true;
      portText = authority.substr(colon + 1);
    }
    if (host.empty()) return Status::Failure("the host is missing");
    if (Status checked = CheckHostName(host); !checked) return checked;
  }
  if (hasPort) {
    if (Status checked = ParsePort(portText, parsed.port); !checked) return checked;
  }
  parsed.host = std::string(host);
  // url is assigned only here, so every failure leaves the caller's url as it was.
  url = std::move(parsed);
  return Status::Ok();
}

}  // namespace windrel::plant
