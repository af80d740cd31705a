// A drive behind the DriveLink interface that a test scripts: it records every exchange in
// order, answers reads from a parameter table or from a queue of replies per parameter, keeps
// what is written (as a drive does), and fails the exchanges a test names with the fault it
// chooses. Transfer, polling and worker tests share it.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "DriveLink.h"

namespace windrel::testing {

enum class ExchangeKind { Read, Write, Flush };

struct Exchange {
  ExchangeKind kind = ExchangeKind::Flush;
  std::string address;    // empty for a flush
  std::string parameter;  // empty for a flush
  std::string value;      // written text, or the reply given to a read (empty when it failed)
  bool ok = true;
  // Reads only: whether every byte of the caller's buffer was zero when the read began.
  bool bufferCleared = true;

  bool operator==(const Exchange&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Exchange& e);
};

// Which exchanges fail, and how. Matching exchanges are counted; the first `skip` of them pass,
// the next `times` fail (times < 0: all of them). Built as
// FailRule::Write("06.01").Times(2).With(DriveFault::NegativeAcknowledge, "refused").
struct FailRule {
  static FailRule Write(std::string parameter = {}) {
    FailRule rule;
    rule.parameter = std::move(parameter);
    return rule;
  }
  static FailRule Read(std::string parameter = {}) {
    FailRule rule = Write(std::move(parameter));
    rule.kind = ExchangeKind::Read;
    return rule;
  }
  FailRule& Value(std::string text) {
    value = std::move(text);
    return *this;
  }
  FailRule& Skip(int count) {
    skip = count;
    return *this;
  }
  FailRule& Times(int count) {
    times = count;
    return *this;
  }
  FailRule& With(DriveFault why, std::string text = {}) {
    fault = why;
    reason = std::move(text);
    return *this;
  }
  FailRule& TakingEffect() {
    takesEffect = true;
    return *this;
  }

  ExchangeKind kind = ExchangeKind::Write;
  std::string parameter;             // empty: any parameter
  std::optional<std::string> value;  // writes only: only this text
  int skip = 0;
  int times = 1;
  DriveFault fault = DriveFault::NoReply;
  std::string reason;
  // A failed write that still reached the drive (its acknowledgement was lost): the value is
  // kept although the exchange reports the fault.
  bool takesEffect = false;
};

class ScriptedDriveLink : public DriveLink {
 public:
  // The value a read of `parameter` gives until it is written or set again.
  void SetValue(const std::string& parameter, const std::string& reply);
  // Replies for the next reads of `parameter`, one each; the table answers when they are used
  // up. std::nullopt in the list makes that read fail with NoReply.
  void QueueReplies(const std::string& parameter,
                    const std::vector<std::optional<std::string>>& replies);
  void Fail(FailRule rule);
  // Called after each exchange is recorded, for a test that lets the drive move on meanwhile.
  void SetAfterExchange(std::function<void(const Exchange&)> hook);

  // The table's current text for `parameter`, if any.
  std::optional<std::string> Value(const std::string& parameter) const;

  std::vector<Exchange> Exchanges() const;
  // "parameter=value" of every write, in order (failed ones too, marked " (failed)").
  std::vector<std::string> Writes() const;
  // The parameters read, in order.
  std::vector<std::string> Reads() const;
  void ClearExchanges();

  LinkResult Read(std::string_view address, std::string_view parameter, unsigned char* data,
                  unsigned size) override;
  LinkResult Write(std::string_view address, std::string_view parameter,
                   std::string_view value) override;
  void Flush() override;

 private:
  struct Rule {
    FailRule rule;
    int seen = 0;
  };
  // The rule that fails this exchange, or nullptr.
  const FailRule* Failing(ExchangeKind kind, const std::string& parameter,
                          const std::string& value);
  void Record(Exchange exchange);

  mutable std::mutex mutex_;
  std::map<std::string, std::string> values_;
  std::map<std::string, std::deque<std::optional<std::string>>> queued_;
  std::vector<Rule> rules_;
  std::vector<Exchange> exchanges_;
  std::function<void(const Exchange&)> afterExchange_;
};

}  // namespace windrel::testing
