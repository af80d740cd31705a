/*
 * Parses fault orders, keeps the pending faults and turns a correct reply into faulty bytes.
 * HandleRequest asks Take which fault hits an exchange. For Silence and Nak it skips the answer;
 * otherwise it passes the real reply through SpoilReply. The name table serves parsing as well as
 * error messages.
 */
#include "FaultPlan.h"

#include <array>
#include <charconv>
#include <utility>

#include "DriveProtocol.h"
#include "DriveResponder.h"

namespace windrel::sim {

namespace {
// The names are matched exactly and are case-sensitive.
constexpr std::array<std::pair<FaultKind, const char*>, 7> NAMES{{
    {FaultKind::Silence, "silence"},
    {FaultKind::Nak, "nak"},
    {FaultKind::WrongEcho, "wrong-echo"},
    {FaultKind::BadCheck, "bad-check"},
    {FaultKind::Garbage, "garbage"},
    {FaultKind::Late, "late"},
    {FaultKind::CutShort, "cut"},
}};

bool IsReadReply(const std::string& reply) {
  // Anything shorter than the framing or not starting with STX, such as a one-byte ACK, NAK or
  // EOT, is not a read reply.
  return reply.size() >= READ_REPLY_FRAMING_SIZE && static_cast<unsigned char>(reply[0]) == STX;
}
}  // namespace

std::optional<FaultKind> ParseFaultKind(std::string_view name) {
  for (const auto& [kind, text] : NAMES) {
    if (name == text) return kind;
  }
  return std::nullopt;
}

const char* FaultKindName(FaultKind kind) {
  for (const auto& [k, text] : NAMES) {
    if (k == kind) return text;
  }
  return "unknown";
}

std::string FaultKindNames() {
  std::string names;
  for (const auto& entry : NAMES) {
    if (!names.empty()) names += ", ";
    names += entry.second;
  }
  return names;
}

std::optional<FaultOrder> ParseFaultOrder(std::string_view kind, std::string_view target,
                                          std::string* error) {
  FaultOrder order;
  const std::optional<FaultKind> parsed = ParseFaultKind(kind);
  if (!parsed) {
    *error = "unknown fault \"" + std::string(kind) + "\" (one of " + FaultKindNames() + ")";
    return std::nullopt;
  }
  order.kind = *parsed;
  // An empty target leaves the default count of one exchange.
  if (target.empty()) return order;
  // A target that parses as a parameter is taken as one before it is tried as a count.
  if (const std::optional<ParameterId> id = ParseParameterId(target)) {
    order.parameter = *id;
    return order;
  }
  unsigned count = 0;
  const auto [end, ec] = std::from_chars(target.data(), target.data() + target.size(), count);
  // Rejects a partly numeric target such as "3x", a sign, an overflow and zero.
  if (ec != std::errc{} || end != target.data() + target.size() || count == 0) {
    *error = "fault target \"" + std::string(target) +
             "\" is neither a count of exchanges (1 or more) nor a parameter mm.pp";
    return std::nullopt;
  }
  order.count = count;
  return order;
}

bool FaultStrikes(FaultKind kind, const Request& request) {
  if (kind == FaultKind::WrongEcho || kind == FaultKind::BadCheck) {
    return request.kind == Request::Kind::Read;
  }
  return true;
}

bool FaultSuppressesAnswer(FaultKind kind) {
  return kind == FaultKind::Silence || kind == FaultKind::Nak;
}

std::string SpoilReply(FaultKind kind, const std::string& reply) {
  switch (kind) {
    case FaultKind::Silence:
      return {};
    case FaultKind::Nak:
      return std::string(1, static_cast<char>(NAK));
    case FaultKind::WrongEcho: {
      if (!IsReadReply(reply)) return reply;
      // A well-formed reply for the next parameter number, so only the echo is wrong.
      std::string echo = reply.substr(1, 4);
      // Only the last digit moves, wrapping without a carry: 01.29 becomes 01.20. A new reply is
      // built so that its block check matches the wrong echo.
      echo[3] = echo[3] == '9' ? '0' : static_cast<char>(echo[3] + 1);
      return ReadReply(ParameterAddress::FromLine(echo),
                       reply.substr(5, reply.size() - READ_REPLY_FRAMING_SIZE));
    }
    case FaultKind::BadCheck: {
      if (!IsReadReply(reply)) return reply;
      std::string spoiled = reply;
      // Flipping the low bit of the last byte makes only the block check wrong.
      spoiled.back() = static_cast<char>(spoiled.back() ^ 0x01);
      return spoiled;
    }
    case FaultKind::Garbage:
      return std::string(GARBAGE_BYTES, sizeof GARBAGE_BYTES - 1);
    case FaultKind::Late:
      return reply;
    case FaultKind::CutShort:
      // Example: a one-byte ACK halves to nothing, so no answer is sent at all.
      return reply.substr(0, reply.size() / 2);
  }
  return reply;
}

void FaultPlan::Add(const FaultOrder& order) {
  // A parameter order is kept until Clear. A counted order with count 0 is dropped.
  if (order.parameter) {
    perParameter_.push_back({order.kind, *order.parameter});
  } else if (order.count > 0) {
    counted_.push_back({order.kind, order.count});
  }
}

void FaultPlan::Clear() {
  counted_.clear();
  perParameter_.clear();
}

std::optional<FaultKind> FaultPlan::Take(const Request& request) {
  const ParameterId id = request.Parameter();
  // Per-parameter faults are never used up; they strike every matching exchange.
  for (const ForParameter& f : perParameter_) {
    if (f.parameter == id && FaultStrikes(f.kind, request)) return f.kind;
  }
  // Only the front counted order is looked at. A write behind a wrong-echo order gets no fault,
  // even if a later order could strike it, and the order stays in place.
  if (counted_.empty() || !FaultStrikes(counted_.front().kind, request)) return std::nullopt;
  const FaultKind kind = counted_.front().kind;
  if (--counted_.front().left == 0) counted_.pop_front();
  return kind;
}

}  // namespace windrel::sim
