/*
 * Scripts a drive for tests: setters fill a parameter table, per-parameter reply queues and
 * failure rules, all under one mutex. Read takes a queued reply first and falls back to the table,
 * while Write stores into the table. A matching rule can override either with its fault. Every
 * exchange is appended to a log, and then an optional hook runs outside the lock. The accessors
 * return copies of the log, so a test can inspect it while another thread still drives the link.
 */
#include "ScriptedDriveLink.h"

#include <algorithm>
#include <cstring>

namespace windrel::testing {

std::ostream& operator<<(std::ostream& out, const Exchange& e) {
  switch (e.kind) {
    case ExchangeKind::Read:
      out << "read " << e.parameter << " -> \"" << e.value << '"';
      break;
    case ExchangeKind::Write:
      out << "write " << e.parameter << " \"" << e.value << '"';
      break;
    // Returns early, so a flush never gets the failure marker.
    case ExchangeKind::Flush:
      return out << "flush";
  }
  return out << (e.ok ? "" : " (failed)");
}

void ScriptedDriveLink::SetValue(const std::string& parameter, const std::string& reply) {
  std::lock_guard lock(mutex_);
  values_[parameter] = reply;
}

// Appends to any replies still waiting, so two calls queue their replies one after the other.
void ScriptedDriveLink::QueueReplies(const std::string& parameter,
                                     const std::vector<std::optional<std::string>>& replies) {
  std::lock_guard lock(mutex_);
  auto& queue = queued_[parameter];
  queue.insert(queue.end(), replies.begin(), replies.end());
}

void ScriptedDriveLink::Fail(FailRule rule) {
  std::lock_guard lock(mutex_);
  // Each rule gets its own match counter starting at zero. Failing tries rules in the order they
  // were added, and the first match wins.
  rules_.push_back({std::move(rule)});
}

// Replaces any earlier hook rather than adding to it.
void ScriptedDriveLink::SetAfterExchange(std::function<void(const Exchange&)> hook) {
  std::lock_guard lock(mutex_);
  afterExchange_ = std::move(hook);
}

std::optional<std::string> ScriptedDriveLink::Value(const std::string& parameter) const {
  std::lock_guard lock(mutex_);
  const auto it = values_.find(parameter);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::vector<Exchange> ScriptedDriveLink::Exchanges() const {
  std::lock_guard lock(mutex_);
  return exchanges_;
}

// Works on the snapshot from Exchanges(), so the lock is held only while copying. A failed write
// shows as 06.01=7 (failed).
std::vector<std::string> ScriptedDriveLink::Writes() const {
  std::vector<std::string> writes;
  for (const Exchange& e : Exchanges()) {
    if (e.kind != ExchangeKind::Write) continue;
    writes.push_back(e.parameter + "=" + e.value + (e.ok ? "" : " (failed)"));
  }
  return writes;
}

std::vector<std::string> ScriptedDriveLink::Reads() const {
  std::vector<std::string> reads;
  for (const Exchange& e : Exchanges()) {
    if (e.kind == ExchangeKind::Read) reads.push_back(e.parameter);
  }
  return reads;
}

// Empties only the log; the table, the queues, the rules and their counters stay as they are.
void ScriptedDriveLink::ClearExchanges() {
  std::lock_guard lock(mutex_);
  exchanges_.clear();
}

// Must be called with mutex_ held, as Read and Write do. With skip 1 and times 2, the 1st matching
// exchange passes, the 2nd and 3rd fail, and the 4th passes.
const FailRule* ScriptedDriveLink::Failing(ExchangeKind kind, const std::string& parameter,
                                           const std::string& value) {
  for (Rule& entry : rules_) {
    const FailRule& rule = entry.rule;
    if (rule.kind != kind) continue;
    // An empty rule parameter matches any parameter.
    if (!rule.parameter.empty() && rule.parameter != parameter) continue;
    if (rule.value && *rule.value != value) continue;
    // The counter advances before the skip test, so exchanges that pass still count toward skip
    // and times.
    const int index = entry.seen++;
    if (index < rule.skip) continue;
    if (rule.times >= 0 && index >= rule.skip + rule.times) continue;
    return &rule;
  }
  return nullptr;
}

// Copies the hook under the lock and calls it after releasing it. A hook that calls back into the
// link, such as SetValue or Exchanges, therefore does not block on the same mutex.
void ScriptedDriveLink::Record(Exchange exchange) {
  std::function<void(const Exchange&)> hook;
  {
    std::lock_guard lock(mutex_);
    exchanges_.push_back(exchange);
    hook = afterExchange_;
  }
  if (hook) hook(exchange);
}

LinkResult ScriptedDriveLink::Read(std::string_view address, std::string_view parameter,
                                   unsigned char* data, unsigned size) {
  Exchange exchange;
  exchange.kind = ExchangeKind::Read;
  exchange.address = std::string(address);
  exchange.parameter = std::string(parameter);
  // Checked before anything writes to the buffer, so a test can see whether the caller zeroed it
  // beforehand.
  exchange.bufferCleared = std::all_of(data, data + size, [](unsigned char c) { return c == 0; });
  LinkResult result;
  {
    std::lock_guard lock(mutex_);
    std::optional<std::string> reply;
    bool answered = false;
    auto queue = queued_.find(exchange.parameter);
    // A queued reply is used before the table; once the queue is empty, reads fall through to the
    // table again.
    if (queue != queued_.end() && !queue->second.empty()) {
      reply = queue->second.front();
      queue->second.pop_front();
      answered = true;
      // A std::nullopt entry is still consumed, and answered stays true so the table is not
      // consulted.
      if (!reply) result.fault = DriveFault::NoReply;
    }
    if (!answered) {
      const auto it = values_.find(exchange.parameter);
      if (it != values_.end()) {
        reply = it->second;
      } else {
        // With no queued reply and no table entry, the read fails with NoSuchParameter.
        result.fault = DriveFault::NoSuchParameter;
      }
    }
    // Checked after the queue was popped, so a read failed by a rule still uses up its queued
    // reply. The rule's fault replaces any fault found above.
    if (const FailRule* rule = Failing(ExchangeKind::Read, exchange.parameter, "")) {
      result = {rule->fault, rule->reason};
    }
    // Ok here means reply holds text. With reply "12345" and size 3, the buffer gets "123". With
    // reply "12" and size 8, the six bytes after it are zero because of the memset.
    if (result.Ok()) {
      const std::size_t length = std::min<std::size_t>(reply->size(), size);
      std::memset(data, 0, size);
      std::memcpy(data, reply->data(), length);
      // The logged value is only what fit in the buffer, so Exchanges() shows any truncation.
      exchange.value = reply->substr(0, length);
    }
  }
  exchange.ok = result.Ok();
  Record(exchange);
  return result;
}

LinkResult ScriptedDriveLink::Write(std::string_view address, std::string_view parameter,
                                    std::string_view value) {
  Exchange exchange;
  exchange.kind = ExchangeKind::Write;
  exchange.address = std::string(address);
  exchange.parameter = std::string(parameter);
  exchange.value = std::string(value);
  LinkResult result;
  {
    std::lock_guard lock(mutex_);
    bool keep = true;
    if (const FailRule* rule = Failing(ExchangeKind::Write, exchange.parameter, exchange.value)) {
      result = {rule->fault, rule->reason};
      keep = rule->takesEffect;
    }
    // keep is false only when a rule fails the write without TakingEffect; a successful write
    // always updates the table.
    if (keep) values_[exchange.parameter] = exchange.value;
  }
  exchange.ok = result.Ok();
  Record(exchange);
  return result;
}

void ScriptedDriveLink::Flush() {
  // A default Exchange has kind Flush and ok true, and the table is untouched.
  Record(Exchange{});
}

}  // namespace windrel::testing
